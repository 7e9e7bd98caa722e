// Drives the page bridge from inside a page and reports what it saw through the
// "report" command. The test answers "ready" by emitting "test:event" and "test:done".
(async () => {
  const bridge = window.__NORVA__;
  const label = bridge.window.label;
  const report = { label };
  const violations = [];
  document.addEventListener('securitypolicyviolation', (event) => {
    violations.push(event.violatedDirective + ' ' + event.blockedURI);
  });

  // Neither an inline script without a hash nor a script of another origin may run.
  const inline = document.createElement('script');
  inline.textContent = 'window.inlineRan = true;';
  document.head.appendChild(inline);
  const foreign = document.createElement('script');
  foreign.src = 'http://127.0.0.1:9/foreign.js';
  const foreignDone = new Promise((resolve) => {
    foreign.onerror = () => resolve('error');
    foreign.onload = () => resolve('loaded');
  });
  document.head.appendChild(foreign);

  const attempt = async (call) => {
    try {
      const value = await call();
      return { ok: value === undefined ? null : value };
    } catch (failure) {
      return { error: failure, type: typeof failure };
    }
  };
  report.echo = await attempt(() => bridge.invoke('echo', { text: '</script>"\'', window: 'main' }));
  report.noArgs = await attempt(() => bridge.invoke('echo'));
  report.fails = await attempt(() => bridge.invoke('fails'));
  report.unknown = await attempt(() => bridge.invoke('no_such_command'));
  report.dropped = await attempt(() => bridge.invoke('drop'));
  report.openHttps = await attempt(() => bridge.openUrl('https://norva.example/docs'));
  report.openFile = await attempt(() => bridge.openUrl('file:///etc/passwd'));
  report.hide = await attempt(() => bridge.window.hide());
  report.foreign = await foreignDone;
  report.inlineRan = window.inlineRan === true;

  const received = [];
  await bridge.listen('test:event', (payload) => {
    if (payload && payload.for === label) received.push(payload);
  });
  const unlisten = await bridge.listen('test:event', (payload) => received.push({ unlistened: payload }));
  unlisten();
  await bridge.listen('test:done', async (payload) => {
    if (!payload || payload.for !== label) return;
    report.received = received;
    report.pwned = window.__pwned === true;
    report.violations = violations;
    await bridge.invoke('report', report);
  });
  await bridge.invoke('ready');
})();
