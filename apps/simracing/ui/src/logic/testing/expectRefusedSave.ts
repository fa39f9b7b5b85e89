import { expect, vi } from 'vitest';
import { fireEvent, screen } from '@testing-library/react';
import type { renderPage } from './renderPage';

/**
 * Presses Save on a page whose save the program refuses with `reason` (the fake is told so
 * beforehand), and checks that the user stays at `path` with a "Save failed" card saying why.
 */
export async function expectRefusedSave(
  router: ReturnType<typeof renderPage>['router'],
  path: string,
  reason: string,
) {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  fireEvent.click(screen.getByRole('button', { name: 'Save' }));
  expect(await screen.findByText('Save failed')).toBeInTheDocument();
  expect(screen.getByText(`The preset could not be saved: ${reason}`)).toBeInTheDocument();
  expect(router.state.location.pathname).toBe(path);
}
