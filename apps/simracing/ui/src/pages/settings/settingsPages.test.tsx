import { describe, expect, it } from 'vitest';
import { fireEvent, screen, waitFor } from '@testing-library/react';
import { installFakeBridge } from '../../testing/installFake';
import { renderPage } from '../../logic/testing/renderPage';

describe('settings page', { timeout: 20_000 }, () => {
  it('shows the versions and keeps the auto-update switch in local storage', async () => {
    installFakeBridge();
    renderPage('/settings/');
    await screen.findByText('Allow auto-updates:');
    await waitFor(() => expect(screen.getByText(': 0.4.0')).toBeInTheDocument());
    expect(screen.getByText(': UP TO DATE')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Updated' })).toBeDisabled();

    fireEvent.click(screen.getByRole('switch'));
    expect(localStorage.getItem('auto_update')).toBe('true');
    expect(screen.queryByRole('button', { name: 'Updated' })).not.toBeInTheDocument();
    fireEvent.click(screen.getByRole('switch'));
    expect(localStorage.getItem('auto_update')).toBe('false');
  });
});

describe('shortcuts page', { timeout: 20_000 }, () => {
  it('shows the toggle shortcut in the open section, which collapses', async () => {
    installFakeBridge();
    renderPage('/settings/shortcuts/');
    expect(await screen.findByText('Toggle On/Off')).toBeInTheDocument();
    for (const key of ['crtl', 'shift', 'e']) expect(screen.getByText(key)).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Game Effects' }));
    await waitFor(() => expect(screen.queryByText('Toggle On/Off')).not.toBeInTheDocument());
  });
});
