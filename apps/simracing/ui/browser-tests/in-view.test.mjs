// What a user sees at the window sizes the program allows (800 x 600 up to its default
// 1360 x 1285 and beyond): the start lands on a page, and the controls of the first screens and of
// the cards stand inside the window, uncovered. Each state leaves a screenshot.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { callsOf, clickAtCentre, DEFAULT_SIZE, expectVisibleAndOnTop, MINIMUM_SIZE, preset, sizeName, startHarness, WINDOW_SIZES } from './harness.mjs';

let harness;
before(async () => {
  harness = await startHarness();
});
after(() => harness.stop());


// Enough presets for the list to fill the panel: a card laid out in the panel's flow would fall
// below the window.
const custom = {
  scenario: {
    answers: {
      load_profiles: ['Rain Night', 'Sprint', 'Drift Fun', 'Endurance', 'Hot Lap', 'Qualifying'].map((name) =>
        preset(name),
      ),
      load_effect_settings: { effectSetName: 'Rain Night', gain: { seat: 70, backrest: 40 } },
    },
  },
  storage: { showOnboarding: 'false', active_effect_set: 'Custom', profile_name: 'Rain Night' },
};

test('the start lands on the home page whatever path the window opens, the first start on the tour', async () => {
  for (const [path, storage, landed, heading] of [
    ['/index.html', { showOnboarding: 'false' }, '/', 'General Setup'],
    ['/no-such-page', { showOnboarding: 'false' }, '/', 'General Setup'],
    ['/index.html', {}, '/on-boarding/', 'Start Tour'],
  ]) {
    const what = `${path} with ${JSON.stringify(storage)}`;
    const { page, context, errors } = await harness.open(path, { storage });
    await page.waitForURL((url) => url.pathname === landed);
    const title = page.getByRole('heading', { name: heading });
    await title.waitFor();
    await expectVisibleAndOnTop(title, `${heading} after ${what}`);
    assert.equal(await page.getByText('Not Found').count(), 0, what);
    await harness.screenshot(page, `start-${landed === '/' ? 'home' : 'tour'}-from${path.replaceAll('/', '-')}`);
    assert.deepEqual(errors, [], what);
    await context.close();
  }
});

test("the tour's first card stands at the window's bottom at every size, over its playing video", async () => {
  const { page, context, errors } = await harness.open('/', { storage: {} });
  await page.waitForURL(/\/on-boarding\/$/);
  const button = page.getByRole('button', { name: 'Test connection' });
  await button.waitFor();
  try {
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      await page.waitForTimeout(600); // the card's entrance animation
      await expectVisibleAndOnTop(button, `"Test connection" at ${sizeName(size)}`);
      const card = await page.getByRole('dialog', { name: 'Start Tour' }).boundingBox();
      const gap = size.height - (card.y + card.height);
      assert.ok(gap >= 0 && gap <= 64, `the card ends ${gap} px above the bottom at ${sizeName(size)}`);
      const scrolls = await page.evaluate(() => document.scrollingElement.scrollHeight > innerHeight);
      assert.equal(scrolls, false, `the first screen scrolls at ${sizeName(size)}`);
      await harness.screenshot(page, `tour-1-${sizeName(size)}`);
    }
  } finally {
    await page.setViewportSize(DEFAULT_SIZE);
  }

  const video = page.getByTestId('background-video');
  assert.match(await video.evaluate((v) => v.currentSrc), /^blob:/);
  await page.waitForFunction(() => document.querySelector('video').readyState >= 2);
  const first = await video.evaluate((v) => v.currentTime);
  await page.waitForFunction((t) => document.querySelector('video').currentTime > t, first);
  assert.equal(await video.evaluate((v) => v.error), null);
  assert.deepEqual(errors, []);
  await context.close();
});

test("the home page's delete and export cards stand beside the panel, one below the other, inside the window", async () => {
  const { page, context, errors } = await harness.open('/', custom);
  await page.getByText('General Setup').waitFor();
  await page.getByTestId('preset-list').getByText('Qualifying').waitFor();
  const deleteCard = page.getByRole('alertdialog').filter({ hasText: 'Delete Preset' });
  const exportCard = page.getByRole('alertdialog').filter({ hasText: 'Export successfull' });
  const exported = () => page.evaluate(() => window.__fake.emit('download_profile', '/home/d/Documents/Rain Night.json'));
  const expectBothInView = async (size, shot) => {
    await expectCardInView(page, deleteCard, size, { what: 'delete card', buttons: ['Yes', 'Cancel', 'Close'], shot });
    await expectCardInView(page, exportCard, size, { what: 'export card', buttons: ['Go to folder', 'Close'], shot });
  };
  try {
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      await page.getByRole('button', { name: 'Delete' }).click();
      await expectCardInView(page, deleteCard, size, { what: 'delete card', buttons: ['Yes', 'Cancel', 'Close'], shot: 'home-delete-card' });
      // The export's card comes while the delete card is open: it stands below, covering nothing.
      await exported();
      await expectBothInView(size, 'home-delete-export-cards');
      await clickAtCentre(page, deleteCard.getByRole('button', { name: 'Cancel' }));
      await deleteCard.waitFor({ state: 'detached' });
      await clickAtCentre(page, exportCard.getByRole('button', { name: 'Close' }));
      await exportCard.waitFor({ state: 'detached' });
    }

    // The smallest window, its page scrolled down the preset list and back up until the preset's
    // buttons are at the window's top: the cards of a box that starts above the window come down
    // into it, and stay in it while the page scrolls on.
    const size = MINIMUM_SIZE;
    await page.setViewportSize(size);
    const list = await page.getByTestId('preset-list').boundingBox();
    await page.mouse.move(list.x + list.width / 2, Math.min(list.y + 20, size.height - 10));
    for (let turn = 0; turn < 6; turn++) await page.mouse.wheel(0, 120);
    await page.waitForFunction(() => scrollY > 0);
    const remove = page.getByRole('button', { name: 'Delete' });
    await remove.evaluate((el) => scrollBy(0, el.getBoundingClientRect().top - 8));
    const scrolled = await page.evaluate(() => scrollY);
    await clickAtCentre(page, remove);
    await exported();
    await expectBothInView(size, 'home-delete-export-cards-scrolled');
    assert.equal(await page.evaluate(() => scrollY), scrolled, 'the cards scrolled the page');
    await page.mouse.wheel(0, 400);
    await page.waitForFunction((before) => scrollY > before, scrolled);
    await expectBothInView(size, 'home-delete-export-cards-scrolled-on');
    await clickAtCentre(page, deleteCard.getByRole('button', { name: 'Yes' }));
    await deleteCard.waitFor({ state: 'detached' });
    assert.deepEqual(await callsOf(page, 'delete_profile'), [{ profileName: 'Rain Night' }]);
    await clickAtCentre(page, exportCard.getByRole('button', { name: 'Go to folder' }));
    assert.deepEqual(await callsOf(page, 'open_folder'), [{ path: '/home/d/Documents/Rain Night.json' }]);
  } finally {
    await page.setViewportSize(DEFAULT_SIZE);
  }
  assert.deepEqual(errors, []);
  await context.close();
});

test("the preset form's cards stand beside the panel, inside the window", async () => {
  const { page, context, errors } = await harness.open('/preset-manager/');
  const save = page.getByRole('button', { name: 'Save' });
  await save.waitFor();
  try {
    for (const size of [MINIMUM_SIZE, DEFAULT_SIZE]) {
      await page.setViewportSize(size);
      await save.click();
      const card = page.getByRole('alertdialog').filter({ hasText: 'Title is Required' });
      await expectCardInView(page, card, size, { what: 'the title card', buttons: ['Close'], shot: 'preset-form-card' });
      await card.getByRole('button', { name: 'Close' }).click();
    }
  } finally {
    await page.setViewportSize(DEFAULT_SIZE);
  }
  assert.deepEqual(errors, []);
  await context.close();
});

test("the effects page's warning and save-failed cards stand beside the panel, inside the window", async () => {
  const refusing = {
    ...custom,
    scenario: { ...custom.scenario, rejections: { update_profile: 'Please check the title you have entered' } },
  };
  const { page, context } = await harness.open('/', refusing);
  await page.getByTestId('preset-info').getByText('Rain Night').waitFor();
  await page.getByRole('button', { name: 'adjust' }).first().click();
  await page.getByText('Turn effects on/off').waitFor();
  // A card opening beside the panel neither pushes nor squeezes it. The box is taken in page
  // coordinates: pressing a button at the window's bottom may scroll the page.
  const panel = page.locator('section').first();
  const panelBox = () =>
    panel.evaluate((el) => {
      const box = el.getBoundingClientRect();
      return { x: box.x + scrollX, y: box.y + scrollY, width: box.width, height: box.height };
    });
  const expectPanelKept = async (before, what) =>
    assert.deepEqual(await panelBox(), before, `the panel changed with the ${what} open`);
  try {
    for (const size of [MINIMUM_SIZE, DEFAULT_SIZE]) {
      await page.setViewportSize(size);
      const panelAlone = await panelBox();
      await page.getByRole('button', { name: 'Cancel' }).click();
      const warning = page.getByRole('alertdialog').filter({ hasText: 'Warning!' });
      await expectCardInView(page, warning, size, { what: 'warning card', buttons: ['Yes', 'Cancel', 'Close'], shot: 'effects-warning-card' });
      await expectPanelKept(panelAlone, `warning card at ${sizeName(size)}`);
      await warning.getByRole('button', { name: 'Close' }).click();

      await page.getByRole('button', { name: 'Save' }).click();
      const failed = page.getByRole('alertdialog').filter({ hasText: 'Save failed' });
      await expectCardInView(page, failed, size, { what: 'save-failed card', buttons: ['Close'], shot: 'effects-save-failed-card' });
      await expectPanelKept(panelAlone, `save-failed card at ${sizeName(size)}`);

      // The warning opened over a standing save-failed card: both stay whole and reachable.
      await page.getByRole('button', { name: 'Cancel' }).click();
      for (const [card, name] of [[failed, 'Close'], [warning, 'Yes'], [warning, 'Cancel']]) {
        await expectVisibleAndOnTop(card.getByRole('button', { name }), `both cards open: "${name}" at ${sizeName(size)}`);
      }
      await harness.screenshot(page, `effects-both-cards-${sizeName(size)}`);
      await warning.getByRole('button', { name: 'Close' }).click();
      await failed.getByRole('button', { name: 'Close' }).click();
    }
  } finally {
    await page.setViewportSize(DEFAULT_SIZE);
  }
  await context.close();
});

test("the support page's no-mail-program card stands beside the panel, inside the window, at every size", async () => {
  const { page, context, errors } = await harness.open('/support/', {
    scenario: { rejections: { 'plugin:opener|open_url': 'Operation not supported' } },
  });
  const send = page.getByRole('button', { name: 'Send us Feedback' });
  try {
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      await expectVisibleAndOnTop(send, `"Send us Feedback" at ${sizeName(size)}`);
      await clickAtCentre(page, send);
      const card = page.getByRole('alertdialog').filter({ hasText: 'No mail program' });
      await expectCardInView(page, card, size, { what: 'no-mail-program card', buttons: ['Close'], shot: 'support-no-mail-card' });
      await clickAtCentre(page, card.getByRole('button', { name: 'Close' }));
      await card.waitFor({ state: 'detached' });
    }
  } finally {
    await page.setViewportSize(DEFAULT_SIZE);
  }
  assert.deepEqual(errors, []);
  await context.close();
});

/**
 * A card at `size` with each of its `buttons` in view and on top, drawn to the screenshot `shot`,
 * and standing beside the page's panel.
 */
async function expectCardInView(page, card, size, { what, buttons, shot }) {
  for (const name of buttons) {
    await expectVisibleAndOnTop(card.getByRole('button', { name }), `${what}'s "${name}" at ${sizeName(size)}`);
  }
  await harness.screenshot(page, `${shot}-${sizeName(size)}`);
  await expectBesidePanel(page, card, size);
}

/**
 * A card beside the page's panel: right of it where the window has the room, else over its right
 * part; wholly inside the window either way.
 */
async function expectBesidePanel(page, card, size) {
  const panel = await page.locator('section').first().boundingBox();
  const box = await card.boundingBox();
  const where = `card ${JSON.stringify(box)} beside panel ${JSON.stringify(panel)} at ${sizeName(size)}`;
  assert.ok(box.x + box.width <= size.width && box.y >= 0 && box.y + box.height <= size.height, where);
  const room = size.width - (panel.x + panel.width);
  if (room > box.width + 32) assert.ok(box.x >= panel.x + panel.width, where);
  else assert.ok(box.x > panel.x, where);
}
