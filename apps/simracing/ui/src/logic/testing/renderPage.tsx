import { useEffect, useState, type ReactNode } from 'react';
import { render } from '@testing-library/react';
import { createMemoryHistory, RouterProvider, type HistoryState } from '@tanstack/react-router';
import { makeRouter } from '../../router';
import { ProfileProvider, useProfile } from '../../stores/profile';
import { SHOW_ONBOARDING } from '../../storage';
import type { ProfileV2 } from '../../types';

function WithActiveProfile({ profile, children }: { profile?: ProfileV2; children: ReactNode }) {
  const { dispatch } = useProfile();
  const [ready, setReady] = useState(profile === undefined);
  useEffect(() => {
    if (profile) dispatch({ type: 'ACTIVE_PROFILE', payload: profile });
    setReady(true);
  }, [dispatch, profile]);
  return ready ? children : null;
}

/**
 * Renders the app at `path` as if another page had navigated there with `state`, with `profile`
 * as the active preset. The tour's first-start redirect is switched off.
 */
export function renderPage(path: string, { state, profile }: { state?: Partial<HistoryState>; profile?: ProfileV2 } = {}) {
  localStorage.setItem(SHOW_ONBOARDING, 'false');
  const history = createMemoryHistory({ initialEntries: [path] });
  if (state) history.replace(path, state as HistoryState);
  const router = makeRouter(history);
  const view = render(
    <ProfileProvider>
      <WithActiveProfile profile={profile}>
        <RouterProvider router={router} />
      </WithActiveProfile>
    </ProfileProvider>,
  );
  return { router, ...view };
}
