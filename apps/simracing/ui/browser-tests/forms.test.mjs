// Saving, deleting and the cards of the forms, as a user meets them in Chromium: a refused save
// stays on its page with a card that says why, a deleted preset is gone from home and another
// takes its place, a card goes
// once its cause is mended, the tag field's blank, and the home page's log of a failed load.
// Each state is checked where the user sees it (inside the window, not covered) and screenshot.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { callsOf, expectVisibleAndOnTop, preset, startHarness } from './harness.mjs';

let harness;
before(async () => {
  harness = await startHarness();
});
after(() => harness.stop());

const stored = [preset('Rain Night', { game: 'iRacing' }), preset('Sprint', { game: 'AC', author: 'Ola' })];
const custom = {
  scenario: {
    answers: {
      load_profiles: stored,
      load_effect_settings: { effectSetName: 'Rain Night', gain: { seat: 70, backrest: 40 } },
    },
  },
  storage: { showOnboarding: 'false', active_effect_set: 'Custom', profile_name: 'Rain Night' },
};

/** Makes the fake keep the preset files the way the program does: delete removes one, update
 * and applying a set refuse a title without a file. */
function keepPresetFiles(page) {
  return page.evaluate((presets) => {
    const files = new Map(presets.map((p) => [p.profileName, p]));
    window.__fake
      .answer('load_profiles', () => [...files.values()])
      .answer('delete_profile', ({ profileName }) => {
        if (!files.delete(profileName)) return Promise.reject('Unable to delete the profile');
        return null;
      })
      .answer('update_profile', ({ profile }) => {
        if (!files.has(profile.profileName)) return Promise.reject('Please check the title you have entered');
        files.set(profile.profileName, profile);
        return null;
      })
      .answer('set_current_effect_set', ({ effectSetName, gain }) =>
        files.has(effectSetName) ? { effect_set_name: effectSetName, gain } : Promise.reject('Failed to get file'),
      );
  }, stored);
}

test('delete the shown preset: home shows, selects and saves the first one left, whose buttons work', async () => {
  const { page, context, errors } = await harness.open('/', custom);
  await page.getByText('General Setup').waitFor();
  await page.getByTestId('preset-info').getByText('Rain Night').waitFor();
  await keepPresetFiles(page);

  await page.getByRole('button', { name: 'Delete' }).click();
  await page.getByRole('button', { name: 'Yes' }).click();
  await page.getByTestId('preset-list').getByText('Rain Night').waitFor({ state: 'detached' });
  assert.equal(await page.getByText('Rain Night').count(), 0);
  await page.getByTestId('preset-info').getByText('Sprint').waitFor();
  assert.deepEqual(await page.getByTestId('preset-list').locator('[aria-current]').allTextContents(), ['ACSprint']);
  // What settings.json receives: the preset now shown, with the gains; never an empty name.
  assert.deepEqual(await callsOf(page, 'save_effect_settings'), [
    { effectsSettings: { effectSetName: 'Sprint', gain: { seat: 70, backrest: 40 } } },
  ]);
  assert.equal(await page.evaluate(() => localStorage.getItem('profile_name')), 'Sprint');
  await expectVisibleAndOnTop(page.getByTestId('preset-list').getByText('Sprint'));
  await harness.screenshot(page, 'forms-home-after-deleting-the-shown-preset');

  // The buttons act on the preset shown: the favourite is written, "adjust" then Save writes and
  // applies it.
  await page.getByRole('button', { name: 'Favourite', exact: true }).click();
  await page.getByTestId('preset-list').locator('[aria-current] [data-testid=favourite-mark]').waitFor();
  assert.deepEqual((await callsOf(page, 'update_profile')).map((c) => [c.profile.profileName, c.profile.isFavourite]), [
    ['Sprint', true],
  ]);
  await page.getByRole('button', { name: 'adjust' }).first().click();
  await page.getByText('Turn effects on/off').waitFor();
  await page.getByRole('button', { name: 'Save' }).click();
  await page.waitForURL((url) => url.pathname === '/');
  assert.deepEqual((await callsOf(page, 'update_profile')).at(-1).profile.profileName, 'Sprint');
  assert.deepEqual(await callsOf(page, 'set_current_effect_set'), [
    { effectSetName: 'Sprint', gain: { seat: 70, backrest: 40 } },
  ]);
  assert.equal(await page.getByRole('alertdialog').count(), 0);
  assert.deepEqual(errors, []);
  await context.close();
});

test('an edit whose update is refused stays on the form with a card saying why', async () => {
  const { page, context } = await harness.open('/', custom);
  await page.getByTestId('preset-info').getByText('Rain Night').waitFor();
  await keepPresetFiles(page);
  // The file goes behind the page's back, as another window or the file manager would do it.
  await page.evaluate(() => window.__fake.invoke('delete_profile', { profileName: 'Rain Night' }));
  await page.getByRole('button', { name: 'Edit' }).click();
  await page.getByText('Edit Preset').waitFor();
  await page.getByRole('button', { name: 'Save' }).click();
  const card = page.getByRole('alertdialog').filter({ hasText: 'Save failed' });
  await expectVisibleAndOnTop(card.getByText('The preset could not be saved: Please check the title you have entered'));
  await harness.screenshot(page, 'forms-edit-save-refused');
  assert.match(page.url(), /\/preset-manager\/$/);
  await context.close();
});

test('a new preset the program refuses says why, and "Title already taken" only when it is', async () => {
  const { page, context } = await harness.open('/', custom);
  await page.getByRole('button', { name: 'create' }).click();
  await page.getByText('New Preset').waitFor();
  await page.getByPlaceholder('Author').fill('Ana');
  await page.getByRole('combobox', { name: 'Game' }).click();
  await page.getByRole('option', { name: 'Assetto Corsa' }).first().click();
  for (const [title, reason, card, shot] of [
    ['my settings', 'Invalid name "my settings": it contains "settings", and such files are not listed', 'Save failed', 'forms-new-refused-settings'],
    ['Rain Night', 'Title should always be unique', 'Title already taken', 'forms-new-refused-taken'],
  ]) {
    await page.evaluate((text) => window.__fake.reject('save_profile', text), reason);
    await page.getByPlaceholder('Title').fill(title);
    await page.getByRole('button', { name: 'Save' }).click();
    const shown = page.getByRole('alertdialog');
    await expectVisibleAndOnTop(shown.getByText(card), `"${card}" for ${title}`);
    if (card === 'Save failed') await expectVisibleAndOnTop(shown.getByText(`The preset could not be saved: ${reason}`));
    assert.equal(await shown.count(), 1, title);
    await harness.screenshot(page, shot);
    await shown.getByRole('button', { name: 'Close' }).click();
  }
  assert.match(page.url(), /\/preset-manager\/$/);
  await context.close();
});

test('form cards close once mended: a game chosen, a later import that succeeds', async () => {
  const { page, context, errors } = await harness.open('/', custom);
  await page.getByText('General Setup').waitFor();
  await page.getByRole('button', { name: 'create' }).click();
  await page.getByText('New Preset').waitFor();
  await page.getByPlaceholder('Title').fill('Dusk');
  await page.getByPlaceholder('Author').fill('Ana');
  await page.getByRole('button', { name: 'Save' }).click();
  const gameCard = page.getByRole('alertdialog').filter({ hasText: 'Game is Required' });
  await expectVisibleAndOnTop(gameCard);
  await harness.screenshot(page, 'forms-game-required');
  await page.getByRole('combobox', { name: 'Game' }).click();
  await page.getByRole('option', { name: 'Assetto Corsa Competizione' }).click();
  await gameCard.waitFor({ state: 'detached' });
  await expectVisibleAndOnTop(page.getByRole('button', { name: 'Save' }));
  await harness.screenshot(page, 'forms-game-chosen');

  await page.getByRole('button', { name: 'Import File' }).click();
  await page.waitForFunction(() => window.__fake.listenerCount('import_profile') === 1);
  await page.evaluate(() => window.__fake.emit('import_profile', 'JSON Error'));
  const importCard = page.getByRole('alertdialog').filter({ hasText: 'Import failed' });
  await expectVisibleAndOnTop(importCard);
  await harness.screenshot(page, 'forms-import-failed');
  await page.evaluate((p) => window.__fake.emit('import_profile', p), preset('Imported', { game: 'AC' }));
  await importCard.waitFor({ state: 'detached' });
  assert.equal(await page.getByPlaceholder('Title').inputValue(), 'Imported');
  await expectVisibleAndOnTop(page.getByPlaceholder('Title'));
  await harness.screenshot(page, 'forms-import-succeeded');
  assert.deepEqual(errors, []);
  await context.close();
});

test('the tag field: a blank adds the tag and types nothing', async () => {
  const { page, context } = await harness.open('/', custom);
  await page.getByRole('button', { name: 'create' }).click();
  const field = page.getByPlaceholder('Tag');
  await expectVisibleAndOnTop(field);
  await field.pressSequentially('wet ');
  assert.equal(await field.inputValue(), '');
  await field.pressSequentially('night');
  assert.equal(await field.inputValue(), 'night');
  await field.press(' ');
  assert.equal(await field.inputValue(), '');
  const tags = page.getByTestId('tags');
  assert.deepEqual(await tags.locator('span').allInnerTexts(), ['wet', 'night']);
  await expectVisibleAndOnTop(tags.getByText('night'));
  await harness.screenshot(page, 'forms-tags');
  await context.close();
});

test('a failed load of the presets is logged as "Error loading profiles: " and home still opens', async () => {
  const logged = [];
  const { page, context } = await harness.open('/', {
    scenario: { rejections: { load_profiles: 'Unable to get config path' } },
    storage: custom.storage,
  });
  page.on('console', (message) => {
    if (message.type() === 'error') logged.push(message.text());
  });
  await page.reload();
  await expectVisibleAndOnTop(page.getByRole('button', { name: 'create' }));
  await page.waitForFunction(() => window.__fake.callsOf('load_profiles').length > 0);
  assert.ok(
    logged.includes('Error loading profiles:  Unable to get config path'),
    `logged: ${JSON.stringify(logged)}`,
  );
  await harness.screenshot(page, 'forms-home-presets-not-loaded');
  page.removeAllListeners('console');
  await context.close();
});
