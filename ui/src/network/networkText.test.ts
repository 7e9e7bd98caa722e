import { describe, expect, it } from 'vitest';
import type { NetworkState } from '../types';
import { statusCards } from './networkText';

const base: NetworkState = { devices: [], dns_ok: true, dns_detail: '', wifi_secure: true, wifi_detail: '', open_ports: [], checked_at: 1 };
const port = (n: number) => ({ port: n, process: 'p' });
const device = { mac: 'm', ip: 'i', vendor: 'v', known: false, first_seen: 1 };

describe('network status cards', () => {
  it.each([
    ['a clean scan', base, ['Resolver looks trusted', 'Encrypted network', 'Nothing listening externally', '0 on your network'], [true, true, true, true]],
    [
      'failing checks without details',
      { ...base, dns_ok: false, wifi_secure: false, open_ports: [port(22)], devices: [device] },
      ['Unexpected resolver', 'Open / weak network', '1 listening port', '1 on your network'],
      [false, false, false, true],
    ],
    [
      'the scan\'s own details and several ports',
      { ...base, dns_detail: '8.8.8.8', wifi_detail: 'WPA3', open_ports: [port(1), port(2), port(3)] },
      ['8.8.8.8', 'WPA3', '3 listening ports', '0 on your network'],
      [true, true, false, true],
    ],
  ])('%s', (_case, state, details, good) => {
    const cards = statusCards(state as NetworkState);
    expect(cards.map((c) => c.title)).toEqual(['DNS integrity', 'Wi-Fi security', 'Exposed services', 'Devices online']);
    expect(cards.map((c) => c.detail)).toEqual(details);
    expect(cards.map((c) => c.good)).toEqual(good);
  });
});
