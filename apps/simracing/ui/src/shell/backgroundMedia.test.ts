/// <reference types="node" />
// The background's animations and video as committed: drawn in software where there is no GPU,
// every frame they show costs the web process a repaint, so only what shows a change by design
// may move for ever.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { gifPlays, webmVideoTrack } from '../testing/mediaHeaders';

const PUBLIC = join(dirname(fileURLToPath(import.meta.url)), '../../public');
const read = (path: string) => new Uint8Array(readFileSync(join(PUBLIC, path)));

describe('background media', () => {
  // The effects page restarts its view animation whenever its state changes, to play it once;
  // the tour's first step plays its animation a few times over its video; the intensity
  // animations show only while a gain slider is dragged.
  const plays = {
    'didevore_top_view.gif': 1,
    'didevore_back_view.gif': 1,
    'didevore_switch_to_seat.gif': 1,
    'didevore_switch_to_back.gif': 1,
    'didevore_onboarding.gif': 3,
    'didevore_effect_bottom.gif': Infinity,
    'didevore_effect_top.gif': Infinity,
  };
  const cases = ['generic', 'orvik', 'quentara'].flatMap((brand) =>
    Object.entries(plays).map(([name, expected]) => ({ file: `animations/${brand}/${name}`, expected })),
  );

  it.each(cases)('$file plays $expected times', ({ file, expected }) => {
    expect(gifPlays(read(file))).toBe(expected);
  });

  it('the tour video drifts at a few small frames a second', () => {
    const track = webmVideoTrack(read('video/bg_onboarding.webm'));
    expect([track.width, track.height]).toEqual([320, 180]);
    expect(track.framesPerSecond).toBeCloseTo(6, 3);
  });
});

describe('gifPlays', () => {
  // A 1 x 1 GIF: header, screen with a 2-colour table, optional extension, one image, trailer.
  const gif = (extension: number[]) =>
    new Uint8Array([
      ...[0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 0, 1, 0, 0x80, 0, 0],
      ...[0, 0, 0, 255, 255, 255],
      ...extension,
      ...[0x21, 0xf9, 4, 0, 8, 0, 0, 0],
      ...[0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0],
      0x3b,
    ]);
  const netscape = (repeats: number) => [
    ...[0x21, 0xff, 11, ...Array.from('NETSCAPE2.0', (c) => c.charCodeAt(0))],
    ...[3, 1, repeats & 0xff, repeats >> 8, 0],
  ];

  it.each([
    { what: 'no looping extension', extension: [], expected: 1 },
    { what: '0 repeats', extension: netscape(0), expected: Infinity },
    { what: '2 repeats', extension: netscape(2), expected: 3 },
  ])('plays a GIF with $what $expected times', ({ extension, expected }) => {
    expect(gifPlays(gif(extension))).toBe(expected);
  });

  it('refuses what is not a GIF', () => {
    expect(() => gifPlays(new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0, 0]))).toThrow('not a GIF');
  });
});
