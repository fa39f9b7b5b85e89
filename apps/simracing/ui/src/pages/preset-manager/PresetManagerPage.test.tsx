import { describe, expect, it, vi } from 'vitest';
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import '../../logic/testing/jsdomGaps';
import { installFakeBridge } from '../../testing/installFake';
import { renderPage } from '../../logic/testing/renderPage';
import { expectRefusedSave } from '../../logic/testing/expectRefusedSave';
import type { ProfileV2 } from '../../types';

const created: ProfileV2 = {
  profileName: '',
  version: 2,
  author: '',
  game: '',
  tags: [],
  isFavourite: false,
  effectSets: [],
};
const stored: ProfileV2 = {
  profileName: 'Night',
  version: 2,
  author: 'Ana',
  game: 'ACC',
  tags: ['wet'],
  isFavourite: true,
  effectSets: [{ effectName: 'abs', activeZones: [{ zoneName: 'seatFrontLeft', amplitude: 1 }], relativeGain: 1, customizations: null }],
};

async function openForm(preset: ProfileV2, scenario?: Parameters<typeof installFakeBridge>[0]) {
  const fake = installFakeBridge(scenario);
  const view = renderPage('/preset-manager/', { state: preset });
  await screen.findByText('Details');
  return { fake, ...view };
}

const type = (placeholder: string, value: string) =>
  fireEvent.change(screen.getByPlaceholderText(placeholder), { target: { value } });

async function pickGame(label: string) {
  fireEvent.click(screen.getByRole('combobox', { name: 'Game' }));
  fireEvent.click(await screen.findByRole('option', { name: label }));
}

describe('preset form', { timeout: 20_000 }, () => {
  it('creates a preset: checks in order, then save_profile with the form, its title trimmed', async () => {
    const { fake, router } = await openForm(created);
    expect(screen.getByText('New Preset')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(await screen.findByText('Title is Required')).toBeInTheDocument();

    type('Title', 'Rain-2');
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(await screen.findByText('Please provide a valid title')).toBeInTheDocument();

    type('Title', ' Immersive ');
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(await screen.findByText('Invalid Title')).toBeInTheDocument();

    type('Title', 'Rain 2 ');
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(await screen.findByText('Author is Required')).toBeInTheDocument();

    type('Author', 'Ana');
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(await screen.findByText('Game is Required')).toBeInTheDocument();
    expect(fake.callsOf('save_profile')).toEqual([]);

    await pickGame('F1 24');
    expect(screen.getByTestId('preset-info')).toHaveTextContent('F1 24 Rain 2');
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/'));
    expect(fake.callsOf('save_profile')).toEqual([
      { profile: { ...created, profileName: 'Rain 2', author: 'Ana', game: 'F1 24' } },
    ]);
  });

  // The program's refusals of a new preset: only its own "title taken" answer means the title is
  // taken; any other is shown as it says it.
  it.each([
    {
      title: 'Night',
      reason: 'Title should always be unique',
      card: 'Title already taken',
      description: 'Please provide a different title name.',
    },
    {
      title: 'my settings',
      reason: 'Invalid name "my settings": it contains "settings", and such files are not listed',
      card: 'Save failed',
      description:
        'The preset could not be saved: Invalid name "my settings": it contains "settings", and such files are not listed',
    },
    {
      title: 'Night',
      reason: 'Operation not permitted',
      card: 'Save failed',
      description: 'The preset could not be saved: Operation not permitted',
    },
    { title: 'Night', reason: null, card: 'Save failed', description: 'The preset could not be saved.' },
  ])('a new preset refused with $reason shows $card', async ({ title, reason, card, description }) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { router } = await openForm(
      { ...created, author: 'Ana', game: 'AC' },
      { rejections: { save_profile: reason } },
    );
    type('Title', title);
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    const shown = await screen.findByRole('alertdialog');
    expect(shown).toHaveTextContent(card);
    expect(within(shown).getByText(description)).toBeInTheDocument();
    expect(screen.getAllByRole('alertdialog')).toHaveLength(1);
    expect(router.state.location.pathname).toBe('/preset-manager/');
  });

  it('edits a preset: a changed title is refused first, an unchanged one is updated with every field', async () => {
    const { fake, router } = await openForm(stored);
    expect(screen.getByText('Edit Preset')).toBeInTheDocument();
    type('Title', 'Night-2');
    type('Author', '');
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(await screen.findByText('Title cannot be changed')).toBeInTheDocument();

    type('Title', 'Night');
    type('Author', 'Bo');
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/'));
    expect(fake.callsOf('update_profile')).toEqual([{ profile: { ...stored, author: 'Bo' } }]);
  });

  it('takes an imported preset into the form, and shows "Import failed" for a file it cannot read', async () => {
    const { fake } = await openForm(created);
    fireEvent.click(screen.getByRole('button', { name: 'Import File' }));
    expect(fake.callsOf('import_profile')).toEqual([{}]);
    await waitFor(() => expect(fake.listenerCount('import_profile')).toBe(1));

    act(() => fake.emit('import_profile', { ...stored, profileName: 'Imported' }));
    expect(screen.getByPlaceholderText('Title')).toHaveValue('Imported');
    expect(screen.getByPlaceholderText('Author')).toHaveValue('Ana');
    expect(screen.getByText('wet')).toBeInTheDocument();

    act(() => fake.emit('import_profile', 'JSON Error'));
    expect(screen.getByText('Import failed')).toBeInTheDocument();
  });

  it('closes "Game is Required" once a game is chosen, and "Import failed" once an import succeeds', async () => {
    const { fake } = await openForm({ ...created, profileName: 'Rain', author: 'Ana' });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(await screen.findByText('Game is Required')).toBeInTheDocument();
    await pickGame('F1 24');
    expect(screen.queryByText('Game is Required')).toBeNull();

    await waitFor(() => expect(fake.listenerCount('import_profile')).toBe(1));
    act(() => fake.emit('import_profile', 'JSON Error'));
    expect(screen.getByText('Import failed')).toBeInTheDocument();
    type('Author', 'Bo');
    expect(screen.getByText('Import failed')).toBeInTheDocument();
    act(() => fake.emit('import_profile', { ...stored, profileName: 'Imported' }));
    expect(screen.queryByText('Import failed')).toBeNull();
    expect(screen.getByPlaceholderText('Title')).toHaveValue('Imported');
  });

  it('stays on an edit whose update is refused, with a card saying why', async () => {
    const reason = 'Please check the title you have entered';
    const { router } = await openForm(stored, { rejections: { update_profile: reason } });
    await expectRefusedSave(router, '/preset-manager/', reason);
  });

  it('drops its import listener on leaving, even when the listener id arrives after leaving', async () => {
    const fake = installFakeBridge({ listenDelay: 50 });
    const { router } = renderPage('/preset-manager/', { state: created });
    await screen.findByText('Details');
    await router.navigate({ to: '/support/' });
    await screen.findByText('Feedback');
    await router.navigate({ to: '/preset-manager/', state: created });
    await screen.findByText('Details');
    await new Promise((resolve) => setTimeout(resolve, 120));
    expect(fake.listenerCount('import_profile')).toBe(1);
  });
});

describe('tag field', { timeout: 20_000 }, () => {
  it('adds a word at a blank or Enter, refuses an eleventh tag, removes with Backspace and Clear', async () => {
    const { fake } = await openForm({ ...created, author: 'Ana', game: 'AC' });
    const field = screen.getByPlaceholderText('Tag');
    expect(field).toHaveAttribute('maxLength', '25');
    fireEvent.change(field, { target: { value: 'wet' } });
    fireEvent.keyDown(field, { key: ' ' });
    expect(field).toHaveValue('');
    for (let i = 2; i <= 10; i++) {
      fireEvent.change(field, { target: { value: `t${i}` } });
      fireEvent.keyDown(field, { key: 'Enter' });
    }
    expect(field).toBeDisabled();
    expect(screen.getByText('t10')).toBeInTheDocument();

    fireEvent.click(within(screen.getByTestId('tag-input')).getByAltText('Clear'));
    expect(screen.queryByText('wet')).not.toBeInTheDocument();
    expect(field).toBeEnabled();

    fireEvent.change(field, { target: { value: 'a' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    fireEvent.change(field, { target: { value: '' } });
    fireEvent.keyDown(field, { key: 'Backspace' });
    expect(screen.queryByText('a')).not.toBeInTheDocument();

    fireEvent.change(field, { target: { value: 'dry' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    type('Title', 'Sun');
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(fake.callsOf('save_profile')).toHaveLength(1));
    expect((fake.callsOf('save_profile')[0].profile as ProfileV2).tags).toEqual(['dry']);
  });
});
