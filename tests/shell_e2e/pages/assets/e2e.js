// Test page of the end-to-end tests, served by the test build of the application in
// place of the real pages. It drives the real back end through the page bridge and
// reports what it saw as chat messages: "sentrel_chat_send" stores the last user message
// in the database, where the test reads it ("E2E " + JSON).
(() => {
  const bridge = window.__NORVA__;
  if (!bridge) return;
  const label = bridge.window.label;
  let sequence = 0;
  const report = (kind, data) =>
    bridge
      .invoke('sentrel_chat_send', {
        stream_id: `e2e-${label}-${++sequence}`,
        messages: [{ role: 'user', content: 'E2E ' + JSON.stringify({ label, kind, data }) }],
      })
      .catch(() => {});
  const attempt = async (call) => {
    try {
      const value = await call();
      return { ok: value === undefined ? null : value };
    } catch (failure) {
      return { error: failure };
    }
  };

  if (label === 'main') {
    // The tray's Settings item runs this hook.
    window.__norva_navigate = (page) => report('navigate', { page });
    // The sign-in state as the page can read it, reported at each change: an event may
    // go out before this page listens, the state stays.
    let lastAuth = '';
    const watchAuth = async () => {
      const auth = await attempt(() => bridge.invoke('sentrel_get_auth'));
      if (JSON.stringify(auth) !== lastAuth) {
        lastAuth = JSON.stringify(auth);
        await report('auth', auth);
      }
      setTimeout(watchAuth, 200);
    };
    watchAuth();
  }
  let deltaSeen = false;
  let probed = false;
  bridge.listen('sentrel:chat-delta', (payload) => {
    if (deltaSeen) return;
    deltaSeen = true;
    report('event', { name: 'sentrel:chat-delta', payload });
  });
  bridge.listen('sentrel:auth-changed', (payload) =>
    report('event', { name: 'sentrel:auth-changed', payload }));
  bridge.listen('sentrel:auth-error', async (payload) => {
    await report('event', { name: 'sentrel:auth-error', payload });
    if (label === 'main' && payload.reason.startsWith('Sign-in link was missing') && !probed) {
      probed = true;
      // The install test: whether the side program and the stand-ins were found shows in
      // the supply-chain scan and in what the machine check's first tool printed.
      const scan = await attempt(() => bridge.invoke('sentrel_supplychain_scan'));
      const machine = await attempt(() => bridge.invoke('machine_check'));
      const filevault = machine.ok ? machine.ok.checks.find((c) => c.id === 'filevault').value : machine;
      report('side-programs', { scan, filevault });
    }
    if (label === 'main' && payload.reason.startsWith("We couldn't verify")) {
      // The relaunch test: the flag must survive the restart in local storage.
      localStorage.setItem('e2e-relaunched', '1');
      bridge.invoke('sentrel_relaunch').catch(() => {});
    }
  });

  (async () => {
    const violations = [];
    document.addEventListener('securitypolicyviolation', (event) => {
      violations.push(event.violatedDirective);
    });
    const foreign = document.createElement('script');
    foreign.src = 'http://127.0.0.1:9/foreign.js';
    const foreignDone = new Promise((resolve) => {
      foreign.onerror = () => resolve('error');
      foreign.onload = () => resolve('loaded');
    });
    document.head.appendChild(foreign);

    const loads = Number(localStorage.getItem(`e2e-loads-${label}`) || '0') + 1;
    localStorage.setItem(`e2e-loads-${label}`, String(loads));
    const checks = {
      loads,
      relaunched: localStorage.getItem('e2e-relaunched'),
      status: await attempt(() => bridge.invoke('sentrel_status')),
      badKind: await attempt(() => bridge.invoke('sentrel_check_permission', { kind: 'bogus' })),
      unknown: await attempt(() => bridge.invoke('sentrel_nope')),
      getAuth: await attempt(() => bridge.invoke('sentrel_get_auth')),
      openUrl: await attempt(() => bridge.openUrl('https://norva.example/e2e')),
      foreign: await foreignDone,
    };
    checks.violations = violations;
    report('checks', checks);
  })();
})();
