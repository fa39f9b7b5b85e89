import { createFakeBridge, type FakeBridge, type FakeScenario } from './fake-bridge.mjs';

/** Installs a fresh fake bridge as the shell's script would, and returns it for scripting. */
export function installFakeBridge(scenario?: FakeScenario): FakeBridge {
  const fake = createFakeBridge(scenario);
  window.__DREVANE__ = fake;
  return fake;
}
