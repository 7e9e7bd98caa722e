import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { rootFor } from './rootSelection';
import { MainShell } from './shell/MainShell';
import { PlaceholderQuickAskPanel } from './shell/placeholders';
import './styles/index.css';

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>{rootFor(window.location.hash) === 'quickask' ? <PlaceholderQuickAskPanel /> : <MainShell />}</StrictMode>,
  );
}
