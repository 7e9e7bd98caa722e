import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { watchPageVisibility } from './components/motion';
import { rootFor } from './rootSelection';
import { MainShell } from './shell/MainShell';
import { QuickAskPanel } from './quickask/QuickAskPanel';
import './styles/index.css';

const root = document.getElementById('root');
if (root) {
  const kind = rootFor(window.location.hash);
  // The quick-ask window is transparent around its card.
  document.documentElement.dataset.root = kind;
  watchPageVisibility();
  createRoot(root).render(<StrictMode>{kind === 'quickask' ? <QuickAskPanel /> : <MainShell />}</StrictMode>);
}
