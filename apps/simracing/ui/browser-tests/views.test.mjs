// What the user sees of the update dialog for a download of unknown size, of the graph page, and
// of the zone squares over the seat's drawings, in Chromium on the built bundle. Each state is
// checked where the user sees it and screenshot.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { inflateSync } from 'node:zlib';
import { expectVisibleAndOnTop, startHarness } from './harness.mjs';

let harness;
before(async () => {
  harness = await startHarness();
});
after(() => harness.stop());

/** The colour [r, g, b] the page shows at (x, y), read from a one-pixel screenshot. */
async function pixelAt(page, x, y) {
  const png = await page.screenshot({ clip: { x: Math.round(x), y: Math.round(y), width: 1, height: 1 } });
  const chunks = [];
  for (let at = 8; at < png.length; ) {
    const length = png.readUInt32BE(at);
    if (png.toString('latin1', at + 4, at + 8) === 'IDAT') chunks.push(png.subarray(at + 8, at + 8 + length));
    at += length + 12;
  }
  // One pixel, one row: whatever its filter, the bytes after the filter byte are the pixel.
  const row = inflateSync(Buffer.concat(chunks));
  return [row[1], row[2], row[3]];
}

const update = { version: '0.5.0', currentVersion: '0.4.0', date: null, body: 'Faster.' };

/**
 * The page options for an automatic update whose download tells no size: 1.5 MB arrive, then the
 * download either finishes or stalls there.
 */
function unknownSizeUpdate({ finishes }) {
  const events = [
    { event: 'Started', data: { contentLength: null } },
    { event: 'Progress', data: { chunkLength: 1_500_000 } },
  ];
  return {
    scenario: {
      answers: { 'plugin:updater|check': update },
      download: finishes ? { events: [...events, { event: 'Finished' }] } : { events, stall: true },
    },
    storage: { showOnboarding: 'false', auto_update: 'true' },
  };
}

test('update of unknown size: progress without a percentage and no failure, then completed', async () => {
  const downloading = await harness.open('/', unknownSizeUpdate({ finishes: false }));
  const { page } = downloading;
  await page.getByText('Update in progress').waitFor();
  await expectVisibleAndOnTop(page.getByRole('progressbar', { name: 'Downloading' }));
  await expectVisibleAndOnTop(page.getByTestId('update-downloaded').filter({ hasText: '1.5 MB' }));
  await page.waitForTimeout(1000);
  assert.equal(await page.getByText('Update failed').count(), 0);
  assert.equal(await page.getByTestId('update-percent').count(), 0);
  await harness.screenshot(page, 'views-update-unknown-size');
  await downloading.context.close();

  const finishing = await harness.open('/', unknownSizeUpdate({ finishes: true }));
  // Remember every title the dialog shows on its way to the end.
  await finishing.page.evaluate(() => {
    window.__titles = new Set();
    new MutationObserver(() => {
      for (const title of document.querySelectorAll('[role="alertdialog"] h2')) window.__titles.add(title.textContent);
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
  await finishing.page.getByText('Update Completed').waitFor({ timeout: 15_000 });
  await expectVisibleAndOnTop(finishing.page.getByRole('button', { name: 'RESTART' }));
  await harness.screenshot(finishing.page, 'views-update-unknown-size-completed');
  const titles = await finishing.page.evaluate(() => [...window.__titles]);
  assert.ok(!titles.includes('Update failed'), `titles seen: ${titles}`);
  await finishing.context.close();
});

test('graph page: headed by the shell\'s name, opaque charts, no time labels without data', async () => {
  const { page, context, errors } = await harness.open('/graph/');
  const heading = page.getByRole('heading', { name: 'Orvikon TESSARA Quellix Graph View' });
  await expectVisibleAndOnTop(heading);
  await page.waitForFunction(
    () => window.__fake.listenerCount('effect_oscillator_settings_wheel_slip_front_left') === 1,
  );
  await page.evaluate(() => {
    for (let i = 0; i < 20; i++) {
      window.__fake.emit('effect_oscillator_settings_wheel_slip_front_left', { current: { gain: 0.5 + (i % 5) / 5 } });
    }
  });
  await page.waitForTimeout(300);

  const charts = page.getByTestId('graph-charts');
  const background = await charts.evaluate((element) => getComputedStyle(element).backgroundColor);
  assert.match(background, /^rgb\(\d+, \d+, \d+\)$/, `the chart area's background is ${background}`);
  const live = page.getByTestId('chart-effect_oscillator_settings_wheel_slip_front_left').locator('canvas');
  const empty = page.getByTestId('chart-effect_oscillator_settings_wheel_slip_rear_left').locator('canvas');
  await expectVisibleAndOnTop(live);
  await expectVisibleAndOnTop(empty);
  await expectVisibleAndOnTop(page.getByLabel('Engine'));

  // The time labels are drawn in the lowest band of a chart, right of the value axis (whose "0"
  // reaches into that band); an empty chart draws none there.
  const labelInk = (canvas) =>
    canvas.evaluate((element) => {
      const band = Math.round(element.height * 0.08);
      const left = Math.round(element.width * 0.15);
      const { data } = element
        .getContext('2d')
        .getImageData(left, element.height - band, element.width - left, band);
      let ink = 0;
      for (let i = 3; i < data.length; i += 4) if (data[i] > 128) ink++;
      return ink;
    });
  assert.ok((await labelInk(live)) > 0, 'the live chart shows its times');
  assert.equal(await labelInk(empty), 0, 'the empty chart shows no times');
  await harness.screenshot(page, 'views-graph');
  assert.deepEqual(errors, []);
  await context.close();
});

const night = {
  profileName: 'Night Race',
  version: 2,
  author: 'Ana',
  game: 'ACC',
  tags: [],
  isFavourite: false,
  effectSets: [],
};
const nightAtHome = {
  scenario: {
    answers: {
      load_profiles: [night],
      load_effect_settings: { effectSetName: 'Night Race', gain: { seat: 80, backrest: 60 } },
    },
  },
  storage: { showOnboarding: 'false', active_effect_set: 'Custom' },
};

// The zone circles of the drawings, in their 600 x 700 frame: the top view's are the seat's.
const CIRCLES = {
  top: { 'top-left': [235, 260], 'top-right': [365, 260], 'middle-left': [235, 400], 'middle-right': [365, 400] },
  back: { 'top-left': [235, 300], 'top-right': [365, 300], 'middle-left': [235, 420], 'middle-right': [365, 420] },
};

/** Checks that each zone square is seen, and centred on its circle of the drawing shown. */
async function expectZonesOnCircles(page, view, name) {
  const zones = page.getByTestId('effect-zones');
  await zones.waitFor();
  await page.waitForTimeout(200);
  const drawing = await page.getByTestId('background-image').evaluate((image) => {
    // Where object-fit: contain puts the picture inside the element's box.
    const box = image.getBoundingClientRect();
    const scale = Math.min(box.width / image.naturalWidth, box.height / image.naturalHeight);
    const width = image.naturalWidth * scale;
    const height = image.naturalHeight * scale;
    return { x: box.x + (box.width - width) / 2, y: box.y + (box.height - height) / 2, width, height };
  });
  for (const [corner, [cx, cy]] of Object.entries(CIRCLES[view])) {
    const square = zones.getByRole('button', { name: corner });
    const box = await square.boundingBox();
    const { width, height } = page.viewportSize();
    assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= width && box.y + box.height <= height, `${corner} inside`);
    const centre = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    const circle = { x: drawing.x + (cx / 600) * drawing.width, y: drawing.y + (cy / 700) * drawing.height };
    assert.ok(
      Math.abs(centre.x - circle.x) <= 1.5 && Math.abs(centre.y - circle.y) <= 1.5,
      `${name} ${corner}: square at ${JSON.stringify(centre)}, circle at ${JSON.stringify(circle)}`,
    );
    // The drawing lies in a layer the pointer passes through, so the check that nothing covers
    // the square is what the page shows there: the square's own blue.
    const [r, g, b] = await pixelAt(page, box.x + box.width * 0.2, box.y + box.height * 0.2);
    assert.ok(b > 150 && r < 120, `${name} ${corner} is seen: rgb(${r}, ${g}, ${b})`);
  }
  // The drawing may still be playing its animation, whose last frame is the still drawing.
  await page.getByTestId('background-image').evaluate((image) => image.decode());
  await page.waitForTimeout(1000);
  await harness.screenshot(page, `views-zones-${name}`);
}

test('zone squares sit on the zone circles of each drawing, at two window sizes', async () => {
  const { page, context, errors } = await harness.open('/', nightAtHome);
  await page.getByTestId('preset-info').getByText('Night Race').waitFor();
  await page.getByRole('button', { name: 'adjust' }).first().click();
  await page.getByText('Turn effects on/off').waitFor();
  await expectZonesOnCircles(page, 'top', 'effects-seat');

  // The back view as "adjust" opens it. (A tab switch plays the switching animation, which loops
  // between the two views' drawings; the squares sit on the drawing switched to.)
  await page.getByRole('button', { name: 'Cancel' }).click();
  await page.getByRole('button', { name: 'Yes' }).click();
  await page.getByText('General Setup').waitFor();
  await page.getByRole('button', { name: 'adjust' }).last().click();
  await page.waitForURL(/\/effects\/back\/$/);
  await expectZonesOnCircles(page, 'back', 'effects-back');

  await page.getByRole('switch', { name: 'ABS' }).click();
  await page.getByTestId('effect-abs').getByRole('button', { name: 'Tune' }).click();
  await page.waitForURL(/\/tune-effect\/back\/abs\/$/);
  await expectZonesOnCircles(page, 'back', 'tune-back');

  const size = page.viewportSize();
  try {
    await page.setViewportSize({ width: 1100, height: 700 });
    await expectZonesOnCircles(page, 'back', 'tune-back-1100x700');
  } finally {
    await page.setViewportSize(size);
  }
  assert.deepEqual(errors, []);
  await context.close();
});
