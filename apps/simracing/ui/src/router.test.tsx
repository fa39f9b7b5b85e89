import { describe, expect, it } from 'vitest';
import { screen, waitFor } from '@testing-library/react';
import { installFakeBridge } from './testing/installFake';
import { renderApp } from './testing/renderApp';
import { SHOW_ONBOARDING } from './storage';

describe('router', () => {
  it('opens the tour on the first start only, and remembers it', async () => {
    installFakeBridge();
    const { router, unmount } = renderApp('/');
    await waitFor(() => expect(router.state.location.pathname).toBe('/on-boarding/'));
    expect(localStorage.getItem(SHOW_ONBOARDING)).toBe('false');
    unmount();

    const second = renderApp('/');
    await waitFor(() => expect(second.router.state.status).toBe('idle'));
    expect(second.router.state.location.pathname).toBe('/');
  });

  it.each(['/index.html', '/no-such-page'])('a later start at %s lands on the home page', async (path) => {
    localStorage.setItem(SHOW_ONBOARDING, 'false');
    installFakeBridge();
    const { router } = renderApp(path);
    // The home page draws once its presets and settings are loaded: slow on a busy machine.
    expect(await screen.findByText('General Setup', undefined, { timeout: 10_000 })).toBeInTheDocument();
    expect(router.state.location.pathname).toBe('/');
  });

  it('a first start at /index.html opens the tour', async () => {
    installFakeBridge();
    const { router } = renderApp('/index.html');
    await waitFor(() => expect(router.state.location.pathname).toBe('/on-boarding/'), { timeout: 10_000 });
    expect(await screen.findByText('Start Tour')).toBeInTheDocument();
  });

  it.each([
    ['/', '/'],
    ['/on-boarding', '/on-boarding/'],
    ['/preset-manager', '/preset-manager/'],
    ['/effects/seat', '/effects/seat/'],
    ['/effects/tune-effect/back/engine', '/effects/tune-effect/back/engine/'],
    ['/settings', '/settings/'],
    ['/settings/shortcuts', '/settings/shortcuts/'],
    ['/support', '/support/'],
    ['/telemetry-recording', '/telemetry-recording/'],
    ['/graph', '/graph/'],
  ])('navigating to %s lands on %s', async (to, landed) => {
    localStorage.setItem(SHOW_ONBOARDING, 'false');
    installFakeBridge();
    const { router } = renderApp('/');
    await router.navigate({ to: to as '/' });
    await waitFor(() => expect(router.state.location.pathname).toBe(landed));
    expect(router.state.matches.at(-1)?.status).toBe('success');
  });

  it('shows the page of each route', async () => {
    localStorage.setItem(SHOW_ONBOARDING, 'false');
    installFakeBridge();
    const { router } = renderApp('/support/');
    expect(await screen.findByTestId('SupportPage')).toBeInTheDocument();
    await router.navigate({ to: '/graph/' });
    expect(await screen.findByTestId('GraphPage')).toBeInTheDocument();
  });
});
