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
