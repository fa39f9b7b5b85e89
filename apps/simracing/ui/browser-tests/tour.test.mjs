// The tour at every window size the program allows (800 x 600 up): at each step the card and its
// buttons stand wholly inside the window and on top, no drawing lies over the card, the page does
// not scroll, and a real pointer click at the centre of each button moves the tour on. From
// 1024 x 700 up, what the drawings draw (the tour's two and the background's chair) lies neither
// on each other nor under the card; at every size the small drawing keeps off the chair. Each step
// at each size leaves a screenshot and its boxes (tour-boxes-<size>.json).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { artifactsDir, DEFAULT_SIZE, sizeName, startHarness, WINDOW_SIZES } from './harness.mjs';

let harness;
before(async () => {
  harness = await startHarness();
});
after(() => harness.stop());

const LAST_STEP = 5;

/** What the user sees of the tour now: the card, its buttons, the drawings and the page's size. */
function layout(page) {
  return page.evaluate(() => {
    const box = (el) => {
      const r = el.getBoundingClientRect?.() ?? el;
      return { left: Math.round(r.left), top: Math.round(r.top), right: Math.round(r.right), bottom: Math.round(r.bottom) };
    };
    const describe = (el) => (el ? `${el.tagName.toLowerCase()} "${(el.textContent ?? '').trim().slice(0, 30)}"` : 'nothing');
    const tour = document.querySelector('[data-testid=OnBoardingPage]');
    const card = tour.querySelector('[role=dialog]');
    const [step] = card.querySelector('header span').textContent.split('/');
    const buttons = [...card.querySelectorAll('button')].map((button) => {
      const b = button.getBoundingClientRect();
      const centre = { x: b.x + b.width / 2, y: b.y + b.height / 2 };
      const hit = document.elementFromPoint(centre.x, centre.y);
      return { name: button.textContent.trim(), box: box(button), centre, onTop: hit !== null && button.contains(hit), hit: describe(hit) };
    });
    // The card's own parts are on top too: its title and its text.
    const parts = [card.querySelector('h2'), card.querySelector('p')].map((el) => {
      const b = el.getBoundingClientRect();
      const hit = document.elementFromPoint(b.x + b.width / 2, b.y + b.height / 2);
      return { text: el.textContent.trim().slice(0, 30), onTop: hit !== null && el.contains(hit), hit: describe(hit), cut: el.scrollWidth > el.clientWidth };
    });
    const images = Object.fromEntries(
      [...tour.querySelectorAll('img[data-testid]')].map((img) => [img.dataset.testid, box(img)]),
    );
    // The box of what an image draws: its opaque pixels, where its object-fit and object-position
    // put them in its element's box.
    const drawn = (img) => {
      const canvas = document.createElement('canvas');
      canvas.width = img.naturalWidth;
      canvas.height = img.naturalHeight;
      const context = canvas.getContext('2d');
      context.drawImage(img, 0, 0);
      const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
      let [x0, y0, x1, y1] = [canvas.width, canvas.height, 0, 0];
      for (let y = 0; y < canvas.height; y += 1) {
        for (let x = 0; x < canvas.width; x += 1) {
          if (data[(y * canvas.width + x) * 4 + 3] === 0) continue;
          [x0, y0, x1, y1] = [Math.min(x0, x), Math.min(y0, y), Math.max(x1, x + 1), Math.max(y1, y + 1)];
        }
      }
      const r = img.getBoundingClientRect();
      const style = getComputedStyle(img);
      const scale = style.objectFit === 'contain'
        ? Math.min(r.width / canvas.width, r.height / canvas.height)
        : null;
      const [sx, sy] = scale === null ? [r.width / canvas.width, r.height / canvas.height] : [scale, scale];
      const [px, py] = style.objectPosition.split(' ').map((p) => parseFloat(p) / 100);
      const left = r.left + (r.width - canvas.width * sx) * px;
      const top = r.top + (r.height - canvas.height * sy) * py;
      return box({ left: left + x0 * sx, top: top + y0 * sy, right: left + x1 * sx, bottom: top + y1 * sy });
    };
    const drawings = Object.fromEntries(
      [...tour.querySelectorAll('img[data-testid]'), document.querySelector('img[data-testid=background-image]')]
        .filter((img) => img !== null)
        .map((img) => [img.dataset.testid, drawn(img)]),
    );
    const root = document.scrollingElement;
    return {
      step: Number(step),
      viewport: { width: document.documentElement.clientWidth, height: document.documentElement.clientHeight },
      scroll: { width: root.scrollWidth, height: root.scrollHeight },
      card: box(card),
      buttons,
      parts,
      images,
      drawings,
    };
  });
}

const inside = (box, viewport) => box.left >= 0 && box.top >= 0 && box.right <= viewport.width && box.bottom <= viewport.height;
const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
const show = (box) => `x ${box.left}–${box.right}, y ${box.top}–${box.bottom}`;

/** Every check of one step at one size, failing with the boxes that are wrong. */
function expectUsable(seen, where) {
  const { viewport, card } = seen;
  assert.ok(inside(card, viewport), `${where}: the card (${show(card)}) is not inside the window ${viewport.width}x${viewport.height}`);
  for (const button of seen.buttons) {
    assert.ok(inside(button.box, viewport), `${where}: "${button.name}" (${show(button.box)}) is not inside the window`);
    assert.ok(button.onTop, `${where}: the centre of "${button.name}" shows ${button.hit}`);
  }
  for (const part of seen.parts) {
    assert.ok(part.onTop && !part.cut, `${where}: the card's "${part.text}" is covered (${part.hit}) or cut`);
  }
  for (const [name, box] of Object.entries(seen.images)) {
    assert.ok(!overlap(box, card), `${where}: ${name} (${show(box)}) lies over the card (${show(card)})`);
    assert.ok(inside(box, viewport), `${where}: ${name} (${show(box)}) reaches out of the window`);
  }
  assert.ok(
    seen.scroll.width <= viewport.width && seen.scroll.height <= viewport.height,
    `${where}: the page scrolls (${seen.scroll.width}x${seen.scroll.height} in ${viewport.width}x${viewport.height})`,
  );
}

/**
 * From step 2 on, what the drawings draw lies neither on each other nor under the card: from
 * 1024 x 700 up for every drawing, at every size for the small one and the chair.
 */
function expectDrawingsApart(seen, where) {
  const { card, drawings, viewport } = seen;
  const roomy = viewport.width >= 1024 && viewport.height >= 700;
  const entries = Object.entries(drawings);
  assert.ok('background-image' in drawings, `${where}: no chair in the background`);
  for (const [name, box] of entries) {
    if (roomy) assert.ok(!overlap(box, card), `${where}: ${name} draws ${show(box)} under the card (${show(card)})`);
  }
  for (const [i, [name, box]] of entries.entries()) {
    for (const [other, otherBox] of entries.slice(i + 1)) {
      const smallOnChair = [name, other].includes('tour-right-image') && [name, other].includes('background-image');
      if (!roomy && !smallOnChair) continue;
      assert.ok(!overlap(box, otherBox), `${where}: ${name} (${show(box)}) lies on ${other} (${show(otherBox)})`);
    }
  }
}

/** The drawings keep their places beside the card, as the step says. */
function expectDrawingsInPlace(seen, where) {
  const { card, images, viewport } = seen;
  const left = images['tour-left-image'];
  const right = images['tour-right-image'];
  if (seen.step === 1) {
    assert.deepEqual(images, {}, `${where}: the first step shows no drawing`);
    const gap = viewport.height - card.bottom;
    assert.ok(gap >= 0 && gap <= 64, `${where}: the card ends ${gap} px above the window's bottom`);
    return;
  }
  assert.ok(left.right <= card.left, `${where}: the left drawing (${show(left)}) is not left of the card (${show(card)})`);
  if (seen.step === LAST_STEP) {
    // The right column: the card above its drawing.
    assert.ok(right.top >= card.bottom && right.right <= card.right + 1 && right.left >= card.left - 1,
      `${where}: the right drawing (${show(right)}) is not below the card (${show(card)})`);
  } else {
    // The card stands beside the left drawing; the small drawing in the card's column, below the
    // card where the card is high in the room, above it where it is low.
    assert.ok(card.top >= left.top && card.top < left.bottom, `${where}: the card (${show(card)}) is not beside the left drawing (${show(left)})`);
    const inColumn = right.left >= card.left - 1 && right.right <= card.right + 1;
    const apart = seen.step === 4 ? right.bottom <= card.top : right.top >= card.bottom;
    assert.ok(inColumn && apart, `${where}: the small drawing (${show(right)}) is not ${seen.step === 4 ? 'above' : 'below'} the card (${show(card)})`);
  }
}

/**
 * Waits for step `step`'s card to stand still (its entrance animation over) with the tour's drawings
 * and the background's loaded and decoded: the chair is a new picture from the second step on, and a
 * picture not yet decoded has no size or reads transparent.
 */
async function settled(page, step) {
  await page.waitForFunction((wanted) => {
    const card = document.querySelector('[data-testid=OnBoardingPage] [role=dialog]');
    if (!card || card.querySelector('header span').textContent !== `${wanted}/5`) return false;
    const images = [...document.querySelectorAll('[data-testid=OnBoardingPage] img, [data-background] img')];
    // Each picture's decoding, started once per element and source.
    const decodes = (window.__decodes ??= new WeakMap());
    const decoded = (img) => {
      if (!img.complete || img.naturalWidth === 0) return false;
      const seen = decodes.get(img);
      if (seen?.src === img.src) return seen.done;
      const decoding = { src: img.src, done: false };
      decodes.set(img, decoding);
      img.decode().then(
        () => {
          decoding.done = true;
        },
        () => {
          if (decodes.get(img) === decoding) decodes.delete(img);
        },
      );
      return false;
    };
    return images.map(decoded).every(Boolean) && card.getAnimations().every((a) => a.playState === 'finished');
  }, step);
}

/** A real pointer click at the centre of the card's button `name` (as measured in `seen`). */
async function clickButton(page, seen, name, where) {
  const button = seen.buttons.find((b) => b.name === name);
  assert.ok(button, `${where}: no button "${name}" among ${seen.buttons.map((b) => b.name)}`);
  await page.mouse.click(button.centre.x, button.centre.y);
}

for (const size of WINDOW_SIZES) {
  const name = sizeName(size);
  test(`the tour at ${name}: every card whole, on top and clickable, the page still`, async () => {
    const { page, context, errors } = await harness.open('/', { storage: {} });
    const boxes = {};
    try {
      await page.setViewportSize(size);
      await page.waitForURL(/\/on-boarding\/$/);
      await page.waitForFunction(() => window.__fake.listenerCount('is_connected') > 0);
      await page.evaluate(() => window.__fake.emit('is_connected', true));

      // Checks the step, keeps its screenshot and boxes, then clicks `name` and waits for `to`.
      const check = async (step) => {
        await settled(page, step);
        const seen = await layout(page);
        const where = `step ${step} at ${name}`;
        expectUsable(seen, where);
        expectDrawingsInPlace(seen, where);
        // The first step's card stands over the tour's video, as it should.
        if (step > 1) expectDrawingsApart(seen, where);
        boxes[step] = seen;
        return seen;
      };
      const move = async (seen, button, to) => {
        await clickButton(page, seen, button, `step ${seen.step} at ${name}`);
        if (to === 'home') await page.waitForURL((url) => url.pathname === '/');
        else await settled(page, to);
      };

      const first = await check(1);
      await harness.screenshot(page, `tour-${name}-step1`);
      await move(first, 'Test connection', 2);
      for (let step = 2; step <= LAST_STEP; step += 1) {
        // Back and forth first: "Previous step" moves back, the next button here again.
        const seen = await check(step);
        await harness.screenshot(page, `tour-${name}-step${step}`);
        await move(seen, 'Previous step', step - 1);
        const back = await check(step - 1);
        await move(back, step - 1 === 1 ? 'Connected' : 'Next step', step);
        const again = await check(step);
        await move(again, step === LAST_STEP ? 'End tour' : 'Next step', step === LAST_STEP ? 'home' : step + 1);
      }
      // The cards of steps 2 to 4 stand at the top, the middle and the lower part, in order.
      const tops = [2, 3, 4].map((step) => boxes[step].card.top);
      assert.ok(tops[0] < tops[1] && tops[1] < tops[2], `cards of steps 2 to 4 at y ${tops} at ${name}`);
      assert.deepEqual(errors, []);
    } finally {
      await writeFile(join(artifactsDir, `tour-boxes-${name}.json`), JSON.stringify(boxes, null, 1));
      await page.setViewportSize(DEFAULT_SIZE);
      await context.close();
    }
  });
}
