import '@testing-library/jest-dom/vitest';
import { afterEach, vi } from 'vitest';
import { cleanup } from '@testing-library/react';

// Mocked here, before any suite imports a page: the suites share their modules (isolate: false).
vi.mock('react-chartjs-2', () => import('./chartStandIn'));

afterEach(() => {
  cleanup();
  localStorage.clear();
  delete window.__DREVANE__;
});

// jsdom has no scrolling; the router restores scroll positions on navigation.
window.scrollTo = () => {};

// jsdom has no layout observers; the slider primitives measure their thumbs with one.
class NoResizeObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
}
globalThis.ResizeObserver ??= NoResizeObserver as unknown as typeof ResizeObserver;
// ... nor scrolling an item into view or pointer capture, which the select primitive uses.
Element.prototype.scrollIntoView ??= () => {};
Element.prototype.hasPointerCapture ??= () => false;
Element.prototype.releasePointerCapture ??= () => {};
// ... nor media: a video let go of is paused and unloaded.
HTMLMediaElement.prototype.pause = () => {};
HTMLMediaElement.prototype.load = () => {};
