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
