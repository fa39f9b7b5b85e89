// Where the zone circles sit in the seat's drawings. The still images (600 x 700) and the
// animations (420 x 490, whose last frame matches the still image) share one 6 : 7 frame; points
// are fractions of its width and height. The top view shows the seat's zones, the back view the
// backrest's.
import type { Corner } from '../components/EffectIcon';

export type DrawingView = 'top' | 'back';

export interface ZonePoint {
  x: number;
  y: number;
}

const WIDTH = 600;
const HEIGHT = 700;
export const DRAWING_ASPECT_RATIO = `${WIDTH} / ${HEIGHT}`;
/** The width of the drawing as large as a size container (CSS `container-type: size`) holds it. */
export const DRAWING_FIT_WIDTH = `min(100cqw, 100cqh * ${WIDTH} / ${HEIGHT})`;

const at = (x: number, y: number): ZonePoint => ({ x: x / WIDTH, y: y / HEIGHT });

export const ZONE_CENTRES: Record<DrawingView, Record<Corner, ZonePoint>> = {
  top: {
    'top-left': at(235, 260),
    'top-right': at(365, 260),
    'middle-left': at(235, 400),
    'middle-right': at(365, 400),
  },
  back: {
    'top-left': at(235, 300),
    'top-right': at(365, 300),
    'middle-left': at(235, 420),
    'middle-right': at(365, 420),
  },
};

/** A zone square's side as a fraction of the drawing's width: the zone circle's outer diameter. */
export const ZONE_SQUARE = 64 / WIDTH;

/** The background area's share (percent) of the window's width, at its right, full height. */
export const BACKGROUND_SHARE = 55;

// The first column of the still chair image that holds some of its drawing; left of it, the image
// is transparent.
const CHAIR_FIRST_DRAWN_COLUMN = 157;

/**
 * Where the drawing of the still chair begins, from the window's left edge, as a CSS length for a
 * page that does not scroll: the background area draws the image as large as the area holds it,
 * centred, so that each of its pixels is `min(area width / 600, window height / 700)` wide. Pages
 * that place drawings of their own keep them left of this.
 */
export const CHAIR_DRAWN_LEFT = (() => {
  const pixel = `min(${BACKGROUND_SHARE}vw / ${WIDTH}, 100vh / ${HEIGHT})`;
  const centre = 100 - BACKGROUND_SHARE / 2;
  return `calc(${centre}vw - ${WIDTH / 2 - CHAIR_FIRST_DRAWN_COLUMN} * ${pixel})`;
})();
