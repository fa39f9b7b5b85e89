import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './harness.mjs';

let harness;
before(async () => {
  harness = await startHarness();
});
after(() => harness.stop());

test('the page renders into root, with its stylesheet and fonts from its own origin', async () => {
  const { page, context, errors } = await harness.open('/');
  const external = [];
  page.on('request', (r) => {
    if (!r.url().startsWith(harness.appUrl) && !r.url().startsWith(harness.updates.url)) external.push(r.url());
  });
  await page.waitForSelector('#root > *');
  const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  assert.equal(background, 'rgb(22, 26, 29)');
  assert.deepEqual(external, []);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the first start opens the tour', async () => {
  const { page, context } = await harness.open('/', { storage: {} });
  await page.waitForURL(/\/on-boarding\/$/);
  assert.equal(await page.evaluate(() => localStorage.getItem('showOnboarding')), 'false');
  await context.close();
});

// Drawn in software, a page that never stops animating keeps WebKit repainting the whole window.
test('no page runs an endless animation while nothing happens; the badge glows a few times', async () => {
  for (const path of ['/', '/preset-manager/', '/effects/seat/', '/settings/', '/support/', '/telemetry-recording/', '/graph/']) {
    const { page, context } = await harness.open(path);
    await page.waitForSelector('[data-icon="glow"]');
    const animations = await page.evaluate(() =>
      document.getAnimations().map((a) => ({
        name: a.animationName ?? a.constructor.name,
        glow: a.effect?.target?.closest('[data-icon="glow"]') != null,
        iterations: a.effect?.getTiming().iterations,
      })),
    );
    const endless = animations.filter((a) => a.iterations === Infinity);
    assert.deepEqual(endless, [], `endless animations on ${path}`);
    const glow = animations.filter((a) => a.glow);
    assert.equal(glow.length, 1, `the badge's glow on ${path}`);
    assert.ok(glow[0].iterations >= 1, `the badge's glow on ${path} runs`);
    await context.close();
  }
});

// Each change of the glow repaints the window too: a few steps a pulse look as well as sixty.
test("the badge's glow changes in a few steps a pulse", async () => {
  const { page, context } = await harness.open('/');
  await page.waitForSelector('[data-icon="glow"]');
  const opacities = await page.evaluate(() => {
    const glow = document.getAnimations().find((a) => a.effect?.target?.closest('[data-icon="glow"]'));
    const { duration } = glow.effect.getComputedTiming();
    glow.pause();
    const seen = new Set();
    for (let t = 0; t < duration; t += duration / 200) {
      glow.currentTime = t;
      seen.add(getComputedStyle(glow.effect.target).opacity);
    }
    return [...seen];
  });
  assert.ok(opacities.length <= 10, `the glow shows ${opacities.length} opacities a pulse`);
  assert.ok(opacities.length >= 3, `the glow shows ${opacities.length} opacities a pulse`);
  await context.close();
});
