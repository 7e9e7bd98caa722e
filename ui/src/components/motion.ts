export function prefersReducedMotion(): boolean {
  return typeof window !== 'undefined' && typeof window.matchMedia === 'function'
    ? window.matchMedia('(prefers-reduced-motion: reduce)').matches
    : false;
}

/**
 * Marks the root element with data-page-hidden while the page is hidden (its window
 * hidden or minimised), which pauses every animation (animations.css). Answers a
 * function that stops watching.
 */
export function watchPageVisibility(doc: Document = document): () => void {
  const update = () => {
    if (doc.visibilityState === 'hidden') doc.documentElement.dataset.pageHidden = '';
    else delete doc.documentElement.dataset.pageHidden;
  };
  update();
  doc.addEventListener('visibilitychange', update);
  return () => doc.removeEventListener('visibilitychange', update);
}
