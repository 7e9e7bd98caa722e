import type { NetworkState } from '../types';

export interface StatusCardModel {
  title: string;
  good: boolean;
  detail: string;
}

const plural = (n: number, word: string) => `${n} ${word}${n > 1 ? 's' : ''}`;

/** The four status cards at the top of the Network page. */
export function statusCards(n: NetworkState): StatusCardModel[] {
  const ports = n.open_ports.length;
  return [
    {
      title: 'DNS integrity',
      good: n.dns_ok,
      detail: n.dns_detail || (n.dns_ok ? 'Resolver looks trusted' : 'Unexpected resolver'),
    },
    {
      title: 'Wi-Fi security',
      good: n.wifi_secure,
      detail: n.wifi_detail || (n.wifi_secure ? 'Encrypted network' : 'Open / weak network'),
    },
    {
      title: 'Exposed services',
      good: ports === 0,
      detail: ports === 0 ? 'Nothing listening externally' : plural(ports, 'listening port'),
    },
    { title: 'Devices online', good: true, detail: `${n.devices.length} on your network` },
  ];
}

export function severityColor(severity: string): string {
  if (severity === 'high') return 'var(--color-crisis)';
  if (severity === 'medium') return 'var(--color-warn)';
  return 'var(--color-ink-3)';
}
