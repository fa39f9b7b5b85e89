import '@testing-library/jest-dom/vitest';
import { afterEach } from 'vitest';
import { cleanup } from '@testing-library/react';

afterEach(() => {
  cleanup();
  localStorage.clear();
  delete window.__DREVANE__;
});

// jsdom has no scrolling; the router restores scroll positions on navigation.
window.scrollTo = () => {};
