// The stop overlay's only script. It runs inline (the shell hashes it into
// the security policy), so it is a classic script with no imports.
(() => {
  interface BreakglassVerdict {
    summary?: unknown;
    recommended_action?: unknown;
    category?: unknown;
    confidence?: unknown;
  }

  const byId = (id: string) => document.getElementById(id) as HTMLElement;
  const ignore = () => {};

  function categoryLabel(category: unknown): string {
    if (typeof category !== 'string' || category === '' || category === 'none') return 'threat';
    return category.split('_').join(' ');
  }

  function metaLine(verdict: BreakglassVerdict): string {
    const parts = [categoryLabel(verdict.category)];
    if (typeof verdict.confidence === 'number' && Number.isFinite(verdict.confidence)) {
      parts.push(`confidence ${Math.round(verdict.confidence * 100)}%`);
    }
    return parts.join('  ·  ');
  }

  // Texts the verdict leaves empty keep what they showed before. Everything
  // goes in as text: a verdict's words are never read as markup.
  function render(payload: unknown): void {
    if (payload === null || typeof payload !== 'object') return;
    const verdict = payload as BreakglassVerdict;
    if (typeof verdict.summary === 'string' && verdict.summary !== '') byId('summary').textContent = verdict.summary;
    if (typeof verdict.recommended_action === 'string' && verdict.recommended_action !== '') {
      byId('action').textContent = verdict.recommended_action;
    }
    byId('meta').textContent = metaLine(verdict);
    byId('dismiss').focus();
    replayAlarm();
  }

  // The disc's beats have run out since the last danger: each new one plays them again
  // (taking the animation away for one style pass starts it afresh).
  function replayAlarm(): void {
    const disc = document.querySelector<HTMLElement>('.disc');
    if (!disc) return;
    disc.style.animation = 'none';
    void disc.offsetWidth;
    disc.style.animation = '';
  }

  // Hide through the back end; if that fails, hide our own window directly.
  function dismiss(): void {
    const bridge = window.__NORVA__;
    if (!bridge) return;
    const hideSelf = () => {
      try {
        Promise.resolve(bridge.window.hide()).catch(ignore);
      } catch {
        // Nothing else can close the window from here.
      }
    };
    let pending: Promise<unknown>;
    try {
      pending = Promise.resolve(bridge.invoke('sentrel_dismiss_overlay'));
    } catch (err) {
      pending = Promise.reject(err);
    }
    pending.catch(hideSelf);
  }

  byId('dismiss').addEventListener('click', dismiss);
  byId('continue').addEventListener('click', dismiss);
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      dismiss();
    }
  });

  const bridge = window.__NORVA__;
  if (bridge) {
    try {
      Promise.resolve(bridge.listen('sentrel:breakglass', render)).catch(ignore);
    } catch {
      // Without a subscription the page keeps its stock texts.
    }
  }
})();
