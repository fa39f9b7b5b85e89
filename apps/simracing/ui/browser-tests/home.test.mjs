// The home page in Chromium on the built bundle, with the fake bridge and the update-server stub:
// each test checks the commands the page sent and leaves screenshots of the states it saw.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { callsOf, clickAtCentre, DEFAULT_SIZE, expectVisibleAndOnTop, MINIMUM_SIZE, preset, sizeName, startHarness, WINDOW_SIZES } from './harness.mjs';

let harness;
before(async () => {
  harness = await startHarness();
});
after(() => harness.stop());

const presets = [
  preset('INTERNAL:IMMERSIVE'),
  preset('Rain Night', { game: 'iRacing', tags: ['wet'], isFavourite: true }),
  preset('Sprint', { game: 'AC', author: 'Ola' }),
  preset('Drift Fun', { game: 'ACEVO' }),
];
const custom = {
  scenario: {
    answers: {
      load_profiles: presets,
      load_effect_settings: { effectSetName: 'Rain Night', gain: { seat: 70, backrest: 40 } },
    },
  },
  storage: { showOnboarding: 'false', active_effect_set: 'Custom', profile_name: 'Rain Night' },
};
const listed = (page) => page.getByTestId('preset-list').locator('button').allTextContents();
const NOTICE = '/orvik/prod/0.4.0/interception.json';
const update = { version: '0.5.0', currentVersion: '0.4.0', date: null, body: 'Faster.' };

test('home: sliders save on release, search and favourites filter, kinds switch, export card', async () => {
  harness.updates.routes = {};
  const { page, context, errors } = await harness.open('/', custom);
  await page.getByText('General Setup').waitFor();
  await page.getByText('Kaja Lind').first().waitFor();
  assert.equal(await page.getByText('70%').count(), 1);
  await harness.screenshot(page, 'home-custom');

  // Drag the seat slider to the right end: nothing is saved until the thumb is let go.
  const thumb = page.getByRole('slider', { name: 'Seat Intensity' });
  const box = await thumb.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + 400, box.y + box.height / 2, { steps: 5 });
  await page.getByTestId('seat-intensity-animation').waitFor();
  await harness.screenshot(page, 'home-slider-dragging');
  assert.deepEqual(await callsOf(page, 'save_effect_settings'), []);
  await page.mouse.up();
  await page.getByText('100%').waitFor();
  assert.deepEqual(await callsOf(page, 'save_effect_settings'), [
    { effectsSettings: { effectSetName: 'Rain Night', gain: { seat: 100, backrest: 40 } } },
  ]);
  assert.equal(await page.getByTestId('seat-intensity-animation').count(), 0);

  // Search by tag, by game id in lower case; then favourites only.
  assert.deepEqual(await listed(page), ['iRacingRain Night', 'ACSprint', 'ACEVODrift Fun']);
  await page.getByPlaceholder('Search').fill('wet');
  assert.deepEqual(await listed(page), ['iRacingRain Night']);
  await page.getByPlaceholder('Search').fill('acevo');
  assert.deepEqual(await listed(page), ['ACEVODrift Fun']);
  await page.getByRole('button', { name: 'Clear search' }).click();
  await page.getByRole('button', { name: 'Show favourites only' }).click();
  assert.deepEqual(await listed(page), ['iRacingRain Night']);
  await harness.screenshot(page, 'home-favourites');
  await page.getByRole('button', { name: 'Show all presets' }).click();

  // Picking a preset saves it with the current gains and remembers it.
  await page.getByText('Sprint').click();
  await page.getByText('Ola').waitFor();
  assert.deepEqual((await callsOf(page, 'save_effect_settings')).at(-1), {
    effectsSettings: { effectSetName: 'Sprint', gain: { seat: 100, backrest: 40 } },
  });
  assert.equal(await page.evaluate(() => localStorage.getItem('profile_name')), 'Sprint');

  // Export: the card comes with the event's path, not with an empty one.
  await page.getByRole('button', { name: 'Export' }).click();
  assert.equal((await callsOf(page, 'download_profile'))[0].profile.profileName, 'Sprint');
  await page.evaluate(() => window.__fake.emit('download_profile', ''));
  await page.waitForTimeout(100);
  assert.equal(await page.getByText('Export successfull').count(), 0);
  await page.evaluate(() => window.__fake.emit('download_profile', '/home/d/Documents/Sprint.json'));
  await page.getByText('Export successfull').waitFor();
  await harness.screenshot(page, 'home-export-card');
  await page.getByText('Go to folder').click();
  assert.deepEqual(await callsOf(page, 'open_folder'), [{ path: '/home/d/Documents/Sprint.json' }]);
  assert.equal(await page.getByText('Export successfull').count(), 0);

  // A built-in kind: the stand-in preset, saved under the kind's id; its edit buttons are off.
  await page.getByRole('combobox', { name: 'Preset kind' }).click();
  await page.getByRole('option', { name: 'Competitive' }).click();
  await page.getByText('Powered by Brannoc!').waitFor();
  assert.deepEqual((await callsOf(page, 'save_effect_settings')).at(-1), {
    effectsSettings: { effectSetName: 'INTERNAL:COMPETITIVE', gain: { seat: 100, backrest: 40 } },
  });
  assert.equal(await page.evaluate(() => localStorage.getItem('active_effect_set')), 'INTERNAL:COMPETITIVE');
  assert.equal(await page.getByTestId('preset-list').count(), 0);
  assert.equal(await page.getByRole('button', { name: 'Delete' }).isDisabled(), true);
  await harness.screenshot(page, 'home-competitive');
  assert.deepEqual(errors, []);
  await context.close();
});

test('the game and release notices stand inside the window at every size, over the panel without moving it', async () => {
  harness.updates.routes = {};
  const { page, context, errors } = await harness.open('/', {
    ...custom,
    scenario: { answers: { ...custom.scenario.answers, 'plugin:updater|check': update, get_game_id: 'ACC' } },
  });
  await page.setViewportSize(MINIMUM_SIZE);
  const notices = [
    ['Assetto Corsa Competizione is running!', 'Show me!'],
    ['New release out now!', 'Update'],
  ].map(([title, button]) => ({ title, button, card: page.getByRole('status').filter({ hasText: title }) }));
  // Where the panel and the preset-kind field stand in the page, and how far the page scrolls.
  const layout = () =>
    page.getByRole('combobox', { name: 'Preset kind' }).evaluate((field) => {
      const inPage = (el) => {
        const box = el.getBoundingClientRect();
        return [box.x + scrollX, box.y + scrollY, box.width, box.height].map(Math.round);
      };
      const { scrollWidth, scrollHeight } = document.scrollingElement;
      return { panel: inPage(field.closest('section')), field: inPage(field), scrollWidth, scrollHeight, scrollX, scrollY };
    });
  const shown = new Map();
  try {
    await notices[0].card.waitFor({ timeout: 10_000 }); // the game poll's first answer comes after 5 s
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      await page.waitForTimeout(600); // a notice's entrance
      for (const { title, button, card } of notices) {
        for (const part of [card, card.getByRole('button', { name: 'Close' }), card.getByRole('button', { name: button })]) {
          await expectVisibleAndOnTop(part, `${title} at ${sizeName(size)}`);
        }
      }
      const seen = await layout();
      assert.ok(seen.scrollWidth <= size.width, `the page scrolls sideways at ${sizeName(size)}: ${seen.scrollWidth}`);
      shown.set(sizeName(size), seen);
      await harness.screenshot(page, `home-notices-${sizeName(size)}`);
    }
    await page.setViewportSize(MINIMUM_SIZE);
    for (const { card } of notices) {
      await clickAtCentre(page, card.getByRole('button', { name: 'Close' }));
      await card.waitFor({ state: 'detached' });
    }
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      assert.deepEqual(shown.get(sizeName(size)), await layout(), `the notices moved or squeezed the panel at ${sizeName(size)}`);
    }
  } finally {
    await page.setViewportSize(DEFAULT_SIZE);
  }
  assert.deepEqual(errors, []);
  await context.close();
});

test('update: release notice, progress, spinner, then RESTART; a failed download has a way out', async () => {
  harness.updates.routes = {};
  const stalled = await harness.open('/', {
    scenario: {
      answers: { 'plugin:updater|check': update },
      download: {
        events: [
          { event: 'Started', data: { contentLength: 1000 } },
          { event: 'Progress', data: { chunkLength: 400 } },
        ],
        stall: true,
      },
    },
  });
  await stalled.page.getByText('New release out now!').waitFor();
  await harness.screenshot(stalled.page, 'update-release-notice');
  await stalled.page.getByText('Update', { exact: true }).click();
  await stalled.page.getByTestId('update-percent').filter({ hasText: '40%' }).waitFor();
  await harness.screenshot(stalled.page, 'update-progress');
  await stalled.context.close();

  const { page, context, errors } = await harness.open('/', {
    scenario: { answers: { 'plugin:updater|check': update } },
  });
  await page.getByText('New release out now!').waitFor();
  await page.getByText('Update', { exact: true }).click();
  await page.getByRole('progressbar', { name: 'Loading' }).waitFor();
  await harness.screenshot(page, 'update-finishing');
  await page.getByText('Update Completed').waitFor({ timeout: 10_000 });
  await harness.screenshot(page, 'update-completed');
  await page.getByRole('button', { name: 'RESTART' }).click();
  assert.equal((await callsOf(page, 'plugin:process|restart')).length, 1);
  assert.deepEqual(errors, []);
  await context.close();

  const failing = await harness.open('/', {
    scenario: {
      answers: { 'plugin:updater|check': update },
      download: { events: [{ event: 'Started', data: { contentLength: 1000 } }], reject: '"signature mismatch"' },
    },
    storage: { showOnboarding: 'false', auto_update: 'true' },
  });
  await failing.page.getByText('Update failed').waitFor();
  await harness.screenshot(failing.page, 'update-failed');
  await failing.page.getByText('CLOSE').click();
  await failing.page.getByText('General Setup').waitFor();
  assert.equal(await failing.page.getByText('Update failed').count(), 0);
  await failing.context.close();
});

test('start-up notice from the update server: 200, 404, malformed and aborted answers', async () => {
  harness.updates.routes = { [NOTICE]: { status: 200, body: { content: '# Please update\n\nThis version [stops](https://example.org/why) working soon.', skippable: false } } };
  const shown = await harness.open('/');
  await shown.page.getByText('Please update').waitFor();
  await harness.screenshot(shown.page, 'notice-not-skippable');
  await shown.page.keyboard.press('Escape');
  assert.equal(await shown.page.getByText('Please update').count(), 1);
  await shown.page.getByText('stops').click();
  assert.deepEqual(await callsOf(shown.page, 'plugin:opener|open_url'), [{ url: 'https://example.org/why' }]);
  await shown.page.getByText('CLOSE').click();
  assert.equal((await callsOf(shown.page, 'plugin:window|close')).length, 1);
  await shown.context.close();

  for (const [name, route, failed] of [
    ['404', undefined, false],
    ['malformed', { status: 200, body: '{"content": "x", ' }, true],
    ['aborted', 'abort', true],
  ]) {
    harness.updates.routes = route ? { [NOTICE]: route } : {};
    const before = harness.updates.requests.length;
    const { page, context } = await harness.open('/');
    await page.getByText('General Setup').waitFor();
    await page.waitForFunction(
      (n) => n,
      harness.updates.requests.length > before,
    );
    await page.waitForTimeout(300);
    assert.equal(await page.getByRole('alertdialog').count(), 0, name);
    const events = (await callsOf(page, 'plugin:analytics|track_event')).map((e) => e.event);
    assert.deepEqual(events, failed ? ['Failed interception'] : [], name);
    await context.close();
  }
});

test('a stored custom name that names no listed preset (empty, or its file gone) opens on the first listed, saved', async () => {
  harness.updates.routes = {};
  for (const stored of ['', 'Rain Night']) {
    const { page, context, errors } = await harness.open('/', {
      scenario: {
        answers: {
          load_profiles: presets.filter((p) => p.profileName !== 'Rain Night'),
          load_effect_settings: { effectSetName: stored, gain: { seat: 70, backrest: 40 } },
        },
      },
      storage: { showOnboarding: 'false', active_effect_set: 'Custom', profile_name: 'Rain Night' },
    });
    const where = `stored ${JSON.stringify(stored)}`;
    await page.getByTestId('preset-info').filter({ hasText: 'Sprint' }).waitFor();
    assert.deepEqual(await page.getByTestId('preset-list').locator('[aria-current]').allTextContents(), ['ACSprint'], where);
    assert.deepEqual(await callsOf(page, 'save_effect_settings'), [
      { effectsSettings: { effectSetName: 'Sprint', gain: { seat: 70, backrest: 40 } } },
    ], where);
    assert.deepEqual(errors, [], where);
    await context.close();
  }
});
