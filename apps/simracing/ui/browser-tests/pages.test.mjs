// The preset form, the effects and tuning pages, the settings, shortcuts, support and developer
// pages and the tour, driven in Chromium with the fake bridge; each test checks the commands the
// page sent, with their arguments, and leaves a screenshot of what it saw.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { callsOf, expectVisibleAndOnTop, startHarness } from './harness.mjs';

let harness;
before(async () => {
  harness = await startHarness();
});
after(() => harness.stop());

const night = {
  profileName: 'Night Race',
  version: 2,
  author: 'Ana',
  game: 'ACC',
  tags: ['wet'],
  isFavourite: false,
  effectSets: [
    {
      effectName: 'abs',
      activeZones: [
        { zoneName: 'seatFrontLeft', amplitude: 1 },
        { zoneName: 'backrestMiddleLeft', amplitude: 0.3 },
      ],
      relativeGain: 1,
      customizations: null,
    },
  ],
};
const gain = { seat: 80, backrest: 60 };
const atHome = (url) => url.pathname === '/';

/**
 * Opens `path` as another page would, with `state` as its navigation state: the page starts at
 * `from`, then the history entry is pushed the way the router itself pushes one.
 */
async function openWithState(path, state, { from = '/support/', ready = 'Feedback', ...options } = {}) {
  const opened = await harness.open(from, options);
  await opened.page.getByText(ready).first().waitFor();
  await opened.page.evaluate(
    ([to, navigationState]) =>
      window.history.pushState({ ...navigationState, __TSR_index: 1, __TSR_key: 'test', key: 'test' }, '', to),
    [path, state],
  );
  return opened;
}

/**
 * Opens an effects page the way the home page does once it has made `night` the active preset
 * (the stored settings name it and the preset kind is "Custom").
 */
function openEffects(path) {
  return openWithState(
    path,
    { effectSetName: 'Night Race', gain },
    {
      from: '/',
      ready: 'General Setup',
      scenario: {
        answers: {
          load_profiles: [night],
          load_effect_settings: { effectSetName: 'Night Race', gain },
        },
      },
      storage: { showOnboarding: 'false', active_effect_set: 'Custom', profile_name: 'Night Race' },
    },
  );
}

async function connectSeat(page) {
  await page.waitForFunction(() => window.__fake.listenerCount('is_connected') > 0);
  await page.evaluate(() => window.__fake.emit('is_connected', true));
}

test('create a preset: the checks, then save_profile with the form', async () => {
  const { page, context, errors } = await openWithState('/preset-manager/', {
    profileName: '',
    version: 2,
    author: '',
    game: '',
    tags: [],
    isFavourite: false,
    effectSets: [],
  });
  await page.getByText('New Preset').waitFor();
  await page.getByPlaceholder('Title').fill('Rain-1');
  await page.getByRole('button', { name: 'Save' }).click();
  await page.getByText('Please provide a valid title').waitFor();
  await harness.screenshot(page, 'preset-new-invalid-title');

  await page.getByPlaceholder('Title').fill('Rain 1');
  await page.getByPlaceholder('Author').fill('Ana');
  await page.getByRole('combobox', { name: 'Game' }).click();
  await page.getByRole('option', { name: 'Assetto Corsa Competizione' }).click();
  // The list closes and hands the focus back to its field: keys typed before that land there.
  await page.getByRole('listbox').waitFor({ state: 'detached' });
  const tag = page.getByPlaceholder('Tag');
  await tag.pressSequentially('wet night ');
  await page.getByTestId('tags').getByText('night').waitFor();
  await page.getByText('ACC Rain 1').waitFor();
  await harness.screenshot(page, 'preset-new');
  await page.getByRole('button', { name: 'Save' }).click();
  await page.waitForURL(atHome);
  assert.deepEqual(await callsOf(page, 'save_profile'), [
    {
      profile: {
        profileName: 'Rain 1',
        version: 2,
        author: 'Ana',
        game: 'ACC',
        tags: ['wet', 'night'],
        isFavourite: false,
        effectSets: [],
      },
    },
  ]);
  assert.deepEqual(errors, []);
  await context.close();
});

test('edit a preset: a changed title is refused, then update_profile with every field', async () => {
  const { page, context, errors } = await openWithState('/preset-manager/', night);
  await page.getByText('Edit Preset').waitFor();
  await page.getByPlaceholder('Title').fill('Night Race 2');
  await page.getByRole('button', { name: 'Save' }).click();
  await page.getByText('Title cannot be changed').waitFor();
  await harness.screenshot(page, 'preset-edit-title-locked');

  await page.getByPlaceholder('Title').fill('Night Race');
  await page.getByPlaceholder('Author').fill('Bo');
  await page.getByRole('button', { name: 'Save' }).click();
  await page.waitForURL(atHome);
  assert.deepEqual(await callsOf(page, 'update_profile'), [{ profile: { ...night, author: 'Bo' } }]);
  assert.deepEqual(await callsOf(page, 'save_profile'), []);
  assert.deepEqual(errors, []);
  await context.close();
});

test('import a preset into the form; an unreadable file shows "Import failed"', async () => {
  const { page, context } = await openWithState('/preset-manager/', { ...night, profileName: '' });
  await page.getByRole('button', { name: 'Import File' }).click();
  assert.deepEqual(await callsOf(page, 'import_profile'), [{}]);
  await page.waitForFunction(() => window.__fake.listenerCount('import_profile') === 1);
  await page.evaluate((p) => window.__fake.emit('import_profile', p), { ...night, profileName: 'Imported' });
  assert.equal(await page.getByPlaceholder('Title').inputValue(), 'Imported');
  await page.evaluate(() => window.__fake.emit('import_profile', 'JSON Error'));
  await page.getByText('Import failed').waitFor();
  await harness.screenshot(page, 'preset-import-failed');
  await context.close();
});

test('tune an effect: switch it on, tune a corner, Done, then Save with its 1 s pause', async () => {
  const { page, context, errors } = await openEffects('/effects/seat/');
  await page.getByText('Turn effects on/off').waitFor();
  await connectSeat(page);
  await page.waitForFunction(() => window.__fake.callsOf('load_current_effect').length === 1);

  await page.getByRole('switch', { name: 'Engine' }).click();
  const engineOn = {
    effectName: 'engine',
    activeZones: [
      { zoneName: 'seatFrontLeft', amplitude: 0.5 },
      { zoneName: 'seatFrontRight', amplitude: 0.5 },
    ],
    customizations: null,
    relativeGain: 1,
  };
  const absMerged = {
    ...night.effectSets[0],
    activeZones: [
      { zoneName: 'backrestMiddleLeft', amplitude: 0.3 },
      { zoneName: 'seatFrontLeft', amplitude: 1 },
    ],
  };
  assert.deepEqual((await callsOf(page, 'load_current_effect'))[1], { effects: [absMerged, engineOn], gain });
  await harness.screenshot(page, 'effects-seat');

  await page.getByTestId('effect-engine').getByRole('button', { name: 'Tune' }).click();
  await page.waitForURL(/\/effects\/tune-effect\/seat\/engine\/$/);
  const middleRight = page.getByTestId('corner-middle-right');
  await middleRight.getByTestId('percent-value').dblclick();
  await middleRight.getByRole('textbox').fill('40');
  await middleRight.getByRole('textbox').press('Enter');
  const topLeft = page.getByTestId('corner-top-left');
  await topLeft.getByTestId('percent-value').dblclick();
  await topLeft.getByRole('textbox').fill('0');
  await topLeft.getByRole('textbox').press('Enter');
  await harness.screenshot(page, 'tune-effect');
  await page.getByRole('button', { name: 'Done' }).click();
  await page.waitForURL(/\/effects\/seat\/$/);
  const tuned = {
    ...engineOn,
    activeZones: [
      { zoneName: 'seatFrontRight', amplitude: 0.5 },
      { zoneName: 'seatMiddleRight', amplitude: 0.4 },
    ],
  };
  assert.deepEqual((await callsOf(page, 'load_current_effect')).at(-1), { effects: [absMerged, tuned], gain });

  await page.getByRole('tab', { name: 'Back' }).click();
  await page.waitForURL(/\/effects\/back\/$/);
  await harness.screenshot(page, 'effects-back');

  const saveClicked = await page.evaluate(() => performance.now());
  await page.getByRole('button', { name: 'Save' }).click();
  await page.getByRole('button', { name: 'Saving' }).waitFor();
  assert.deepEqual(await callsOf(page, 'update_profile'), [
    { profile: { ...night, effectSets: [absMerged, tuned] } },
  ]);
  assert.deepEqual(await callsOf(page, 'set_current_effect_set'), []);
  await page.waitForURL(atHome);
  const applied = await page.evaluate(() => performance.now());
  assert.ok(applied - saveClicked >= 1000, `applied after ${applied - saveClicked} ms`);
  assert.deepEqual(await callsOf(page, 'set_current_effect_set'), [{ effectSetName: 'Night Race', gain }]);
  assert.deepEqual(errors, []);
  await context.close();
});

test('cancel with the warning: "Cancel" stays, "Yes" re-applies the stored set and goes home', async () => {
  const { page, context } = await openEffects('/effects/back/');
  await page.getByText('Turn effects on/off').waitFor();
  await connectSeat(page);
  await page.getByRole('button', { name: 'Cancel' }).click();
  await page.getByText('Are you sure you want to leave without saving?').waitFor();
  await harness.screenshot(page, 'effects-cancel-warning');
  await page.getByRole('alertdialog').getByRole('button', { name: 'Cancel' }).click();
  assert.equal(await page.getByText('Warning!').count(), 0);

  await page.getByRole('button', { name: 'Cancel' }).click();
  await page.getByRole('button', { name: 'Yes' }).click();
  await page.waitForURL(atHome);
  assert.deepEqual(await callsOf(page, 'set_current_effect_set'), [{ effectSetName: 'Night Race', gain }]);
  assert.deepEqual(await callsOf(page, 'update_profile'), []);
  await context.close();
});

test('take the tour: the connection test, four more steps, and home', async () => {
  const { page, context, errors } = await harness.open('/', { storage: {} });
  await page.waitForURL(/\/on-boarding\/$/);
  await page.getByText('Start Tour').waitFor();
  await harness.screenshot(page, 'tour-1');
  await page.getByRole('button', { name: 'Test connection' }).click();
  await page.getByRole('button', { name: 'Connecting' }).waitFor();
  await page.getByRole('button', { name: 'Not Connected' }).waitFor();
  await harness.screenshot(page, 'tour-1-not-connected');

  // The button follows the connection as it changes; a new test with the seat there moves on.
  await connectSeat(page);
  await page.getByRole('button', { name: 'Connected', exact: true }).click();
  await page.getByRole('button', { name: 'Connecting' }).waitFor();
  for (const [step, title] of [
    [2, 'Profile Overview'],
    [3, 'Tune Effects'],
    [4, 'Profile Selection'],
    [5, 'Live Updates'],
  ]) {
    await page.getByRole('dialog').getByRole('heading', { name: title }).waitFor();
    await page.getByText(`${step}/5`).waitFor();
    await page.waitForTimeout(600);
    await harness.screenshot(page, `tour-${step}`);
    if (step < 5) await page.getByRole('button', { name: 'Next step' }).click();
  }
  await page.getByRole('button', { name: 'End tour' }).click();
  await page.waitForURL(atHome);
  assert.deepEqual(errors, []);
  await context.close();
});

test('settings, shortcuts and support', async () => {
  const { page, context, errors } = await harness.open('/settings/', {
    scenario: { answers: { 'plugin:updater|check': null } },
  });
  await page.getByText('Allow auto-updates:').waitFor();
  await page.getByText(': 0.4.0').waitFor();
  await harness.screenshot(page, 'settings');
  await page.getByRole('switch', { name: 'Allow auto-updates', exact: true }).click();
  assert.equal(await page.evaluate(() => localStorage.getItem('auto_update')), 'true');

  await page.getByText('See Shortcuts').click();
  await page.waitForURL(/\/settings\/shortcuts\/$/);
  await page.getByText('Toggle On/Off').waitFor();
  await harness.screenshot(page, 'shortcuts');
  await context.close();

  const support = await harness.open('/support/');
  await support.page.getByRole('button', { name: 'Send us Feedback' }).click();
  const opened = await callsOf(support.page, 'plugin:opener|open_url');
  assert.equal(opened.length, 1);
  assert.match(opened[0].url, /^mailto:[^?\s]+@[^?\s]+$/);
  await support.page.waitForTimeout(100);
  assert.equal(await support.page.getByRole('alertdialog').count(), 0);
  await harness.screenshot(support.page, 'support');
  assert.deepEqual([...errors, ...support.errors], []);
  await support.context.close();
});

test('"Send us Feedback" with no mail program says so, with the reason, and the address', async () => {
  const { page, context, errors } = await harness.open('/support/', {
    scenario: { rejections: { 'plugin:opener|open_url': 'Operation not supported' } },
  });
  await page.getByRole('button', { name: 'Send us Feedback' }).click();
  const card = page.getByRole('alertdialog');
  await card.waitFor();
  const [{ url }] = await callsOf(page, 'plugin:opener|open_url');
  const text = await card.textContent();
  assert.match(text, /No mail program could be opened: Operation not supported/);
  assert.ok(text.includes(url.slice('mailto:'.length)), `the card names no address: ${text}`);
  await expectVisibleAndOnTop(card, 'the mail card');
  await harness.screenshot(page, 'support-no-mail-program');
  await card.getByRole('button', { name: 'Close' }).click();
  await card.waitFor({ state: 'detached' });
  assert.deepEqual(errors, []);
  await context.close();
});

test('Markdown lists in the release notes and the start-up notice keep their marks and indent', async () => {
  const text = '# Notes\n\nFixed:\n\n- one\n- two\n  1. nested\n\nSteps:\n\n1. first\n2. second\n';
  harness.updates.routes = {
    '/orvik/prod/latest.json': { status: 200, body: { version: '0.5.0', notes: text } },
    '/orvik/prod/0.4.0/interception.json': { status: 200, body: { content: text, skippable: true } },
  };
  // The marker style of each list item in the dialog, and how far in its text starts.
  const lists = (page) =>
    page.getByRole('alertdialog').evaluate((dialog) => {
      const paragraph = dialog.querySelector('p').getBoundingClientRect().left;
      return [...dialog.querySelectorAll('li')].map((li) => {
        const style = getComputedStyle(li);
        return {
          text: li.firstChild.textContent.trim(),
          display: style.display,
          marker: style.listStyleType,
          indent: Math.round(li.getBoundingClientRect().left - paragraph),
        };
      });
    });
  const expectMarked = (seen, where) => {
    assert.deepEqual(seen.map(({ text, display, marker }) => [text, display, marker]), [
      ['one', 'list-item', 'disc'],
      ['two', 'list-item', 'disc'],
      ['nested', 'list-item', 'decimal'],
      ['first', 'list-item', 'decimal'],
      ['second', 'list-item', 'decimal'],
    ], where);
    const [one, , nested, first] = seen.map((item) => item.indent);
    assert.ok(one >= 16 && first === one, `${where}: items indented by ${seen.map((i) => i.indent)}`);
    assert.ok(nested > one, `${where}: the nested list is not indented further (${seen.map((i) => i.indent)})`);
  };
  try {
    const notice = await harness.open('/');
    await notice.page.getByRole('button', { name: 'CONTINUE' }).waitFor();
    expectMarked(await lists(notice.page), 'start-up notice');
    await harness.screenshot(notice.page, 'notice-lists');
    await notice.context.close();

    const { page, context, errors } = await harness.open('/settings/');
    await page.getByRole('button', { name: 'Release Notes' }).click();
    await page.getByRole('button', { name: 'OKAY' }).waitFor();
    expectMarked(await lists(page), 'release notes');
    await harness.screenshot(page, 'release-notes-lists');
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    harness.updates.routes = {};
  }
});

test('developer pages: the recording buttons and the graph', async () => {
  const { page, context, errors } = await harness.open('/telemetry-recording/');
  await page.getByText('Play Effects').waitFor();
  const row = (subtitle) => page.locator('div', { has: page.getByText(subtitle, { exact: true }) }).last().getByRole('button');
  await row('Start/Stop Recording').click();
  await row('Play RoadFeel').click();
  await row('Play RoadFeel').click();
  assert.deepEqual(
    await page.evaluate(() => window.__fake.calls.filter((c) => !c.command.startsWith('plugin:'))),
    [
      { command: 'start_telemetry_recording', args: {} },
      { command: 'effect_profile_test', args: { fileName: 'Road Feel' } },
      { command: 'stop_telemetry_replay', args: {} },
    ],
  );
  await harness.screenshot(page, 'telemetry-recording');
  await context.close();

  const graph = await harness.open('/graph/');
  await graph.page.getByText('Graph View').waitFor();
  await graph.page.waitForFunction(
    () => window.__fake.listenerCount('effect_oscillator_settings_wheel_slip_front_left') === 1,
  );
  await graph.page.evaluate(() => {
    for (let i = 0; i < 20; i++) {
      window.__fake.emit('effect_oscillator_settings_wheel_slip_front_left', { current: { gain: 0.5 + (i % 5) / 5 } });
    }
  });
  assert.equal(await graph.page.locator('canvas').count(), 4);
  await harness.screenshot(graph.page, 'graph');
  assert.deepEqual([...errors, ...graph.errors], []);
  await graph.context.close();
});
