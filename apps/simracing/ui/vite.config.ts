/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

// The build output is embedded in the program, which serves it from its own origin: every file
// the page loads must come from dist/ (no CDN, no inlined remote fonts).
export default defineConfig({
  plugins: [react(), tailwindcss()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
  },
  server: {
    host: '127.0.0.1',
    port: 5173,
    strictPort: true,
  },
  test: {
    environment: 'jsdom',
    setupFiles: ['src/testing/setup.ts'],
    include: ['src/**/*.test.{ts,tsx}'],
    restoreMocks: true,
    // The suites of one worker share jsdom and the imported modules: a fresh window and module graph
    // per file took three quarters of the run. Each test leaves the page, the storage and the bridge
    // as it found them (src/testing/setup.ts).
    isolate: false,
    // Generous: the suite shares the machine with the native tests under ctest -j.
    testTimeout: 20_000,
  },
});
