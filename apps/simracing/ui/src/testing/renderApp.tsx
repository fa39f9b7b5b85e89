import { render } from '@testing-library/react';
import { RouterProvider } from '@tanstack/react-router';
import { makeMemoryRouter } from '../router';
import { ProfileProvider } from '../stores/profile';

/** Renders the whole app on an in-memory history at `path`; returns the router too. */
export function renderApp(path = '/') {
  const router = makeMemoryRouter(path);
  const view = render(
    <ProfileProvider>
      <RouterProvider router={router} />
    </ProfileProvider>,
  );
  return { router, ...view };
}
