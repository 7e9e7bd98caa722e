// Back-end answers for the scripted bridge, shaped as the real commands answer.
/** When the fixtures were made: their times lie so long before it. */
export const fixtureTime = Date.now();
const now = fixtureTime;
const min = 60_000;

export const signedInAuth = { signed_in: true, email: 'ada@example.com', name: 'Ada Lovelace' };

export const alerts = [
  {
    id: 'a-1',
    ts: now - 4 * min,
    verdict: 'danger',
    confidence: 0.934,
    category: 'tech_support_scam',
    summary: 'A fake virus warning is asking you to call a support number.',
    recommended_action: 'Close the tab and do not call the number.',
    evidence: ['Full-screen warning with a countdown', 'Toll-free number in the page'],
    intervene: true,
    source: 'auto',
    engine: 'cloud',
    model: 'qwen/qwen3-vl-8b-instruct',
    acted: 'none',
    hash_prev: '0'.repeat(64),
    hash_this: '9f2c1e7a4b5d6c8e0f1a2b3c4d5e6f708192a3b4c5d6e7f8091a2b3c4d5e6f7a8',
  },
  {
    id: 'a-2',
    ts: now - 3 * 60 * min,
    verdict: 'suspicious',
    confidence: 0.61,
    category: 'phishing',
    summary: '',
    recommended_action: '',
    evidence: [],
    intervene: false,
    source: 'manual',
    engine: 'cloud',
    model: 'm',
    acted: 'none',
    hash_prev: '9f2c',
    hash_this: '',
  },
  {
    id: 'a-3',
    ts: now - 26 * 60 * min,
    verdict: 'safe',
    confidence: 0.95,
    category: 'none',
    summary: 'Nothing suspicious detected on screen.',
    recommended_action: 'No action needed.',
    evidence: [],
    intervene: false,
    source: 'manual',
    engine: 'local',
    model: '',
    acted: 'none',
    hash_prev: 'x',
    hash_this: 'b'.repeat(64),
  },
];

export const network = {
  devices: [
    { mac: '3C:5A:B4:11:22:33', ip: '192.168.1.12', vendor: 'Google', known: false, first_seen: now - 10 * min },
    { mac: 'AA:BB:CC:DD:EE:FF', ip: '192.168.1.40', vendor: '', known: false, first_seen: now - 5 * min },
    { mac: '00:1A:11:00:00:01', ip: '192.168.1.2', vendor: 'Apple', known: true, first_seen: now - 99 * min },
  ],
  dns_ok: true,
  dns_detail: '',
  wifi_secure: false,
  wifi_detail: 'Open network "CafeGuest"',
  open_ports: [{ port: 5000, process: 'ControlCenter' }],
  checked_at: now - 30_000,
};

export const networkEvents = [
  { kind: 'new_device', severity: 'medium', text: 'New device joined your Wi-Fi: Unknown (192.168.1.40)', ts: now - 5 * min, vendor: 'Unknown' },
  { kind: 'new_device', severity: 'low', text: 'New device joined your Wi-Fi: Google (192.168.1.12)', ts: now - 10 * min, vendor: 'Google' },
];

export const supplychain = {
  grade: 'D',
  score: 55,
  findings: [
    {
      ecosystem: 'npm',
      name: 'event-stream',
      version: '3.3.6',
      source_path: '/Users/ada/code/app/package-lock.json',
      severity: 'critical',
      advisory: 'Malicious flatmap-stream dependency steals wallet keys.',
    },
    {
      ecosystem: 'vscode',
      name: 'prettier-formatter-pro',
      version: '1.0.2',
      source_path: '/Users/ada/.vscode/extensions/prettier-formatter-pro-1.0.2',
      severity: 'critical',
      advisory: 'Typosquatted extension that uploads SSH keys.',
    },
    { ecosystem: 'pypi', name: 'requessts', version: '2.28.0', source_path: '', severity: 'medium', advisory: 'Typosquat of requests.' },
  ],
};

export const storedSettings = {
  interval_ms: 60000,
  sensitivity: 'high',
  persona: 'crypto',
  proxy_url: 'https://eu.api.norva.example',
  redact_pii: true,
  clipboard_guard: false,
  voice_alerts: true,
  paused: false,
  openrouter_key: 'sk-or-v1-abc',
  vision_model: 'qwen/qwen3-vl-8b-instruct',
};

export const egressLog = Array.from({ length: 45 }, (_, i) =>
  i % 3 === 0
    ? { ts: now - i * min, endpoint: 'screen-capture', bytes: 0, model: '', suppressed: true, reason: 'password manager in front' }
    : { ts: now - i * min, endpoint: 'https://api.norva.example/v1/analyze', bytes: 183_500 + i, model: 'qwen/qwen3-vl-8b-instruct', suppressed: false, reason: '' },
);

export const sessions = [
  { id: 'c-1', title: 'Is this PayPal email real?', created_at: now - 90 * min, updated_at: now - 20 * min, message_count: 4 },
  { id: 'c-2', title: '', created_at: now - 200 * min, updated_at: now - 180 * min, message_count: 0 },
];

export const conversation = [
  { role: 'user', content: 'Is this PayPal email real?', ts: now - 22 * min },
  {
    role: 'assistant',
    content: 'It is not. The sender domain is paypa1-secure.com [finding-12], and the link goes elsewhere [finding-x].\nDelete it.',
    ts: now - 21 * min,
  },
];

export const machineCheck = {
  score: 85,
  checks: [
    { id: 'filevault', name: 'FileVault', description: '', status: 'pass', value: '', recommendation: '', weight: 25 },
    { id: 'firewall', name: 'Firewall', description: '', status: 'warn', value: '', recommendation: '', weight: 20 },
    { id: 'sip', name: 'SIP', description: '', status: 'pass', value: '', recommendation: '', weight: 20 },
    { id: 'gatekeeper', name: 'Gatekeeper', description: '', status: 'pass', value: '', recommendation: '', weight: 15 },
    { id: 'remote_login', name: 'SSH', description: '', status: 'pass', value: '', recommendation: '', weight: 10 },
    { id: 'auto_updates', name: 'Updates', description: '', status: 'fail', value: '', recommendation: '', weight: 10 },
  ],
  summary: 'Good — a few improvements possible.',
  checked_at: Math.floor(now / 1000),
};

// As sentrel_get_thoughts answers: oldest first.
export const thoughts = [
  { id: 'th-1', icon: 'shield', text: 'Protection on — watching your screen and network.', ts: now - 9 * min, heartbeat: false },
  { id: 'th-2', icon: 'eye', text: 'Still watching. Nothing new on screen.', ts: now - 6 * min, heartbeat: true },
  { id: 'th-3', icon: 'warn', text: 'A page asks for a phone call to "Microsoft support".', ts: now - 2 * min, heartbeat: false },
  { id: 'th-4', icon: 'ok', text: 'Checked the link on the clipboard: it goes where it says.', ts: now - 20_000, heartbeat: false },
];
