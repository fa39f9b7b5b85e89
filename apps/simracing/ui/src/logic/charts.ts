// The oscillator graph page: which events it can plot, how each chart is labelled, and the
// bounded series each chart keeps.

const EVENT_PREFIX = 'effect_oscillator_settings_';

export const GRAPH_EVENTS = [
  'abs',
  'engine',
  'gearShift',
  'wheel_slip_front_left',
  'wheel_slip_front_right',
  'wheel_slip_rear_left',
  'wheel_slip_rear_right',
  'road_feel_front_rear_front',
  'road_feel_front_rear_rear',
].map((name) => EVENT_PREFIX + name);

// Checked in order; the first fragment found in the event name gives the label.
const LABELS: [fragment: string, label: string][] = [
  ['abs', 'ABS'],
  ['wheel_slip_front_right', 'Wheel Slip Front Right'],
  ['wheel_slip_rear_right', 'Wheel Slip Rear Right'],
  ['wheel_slip_front_left', 'Wheel Slip Front Left'],
  ['wheel_slip_rear_left', 'Wheel Slip Rear Left'],
  ['gearShift', 'Gear Shift'],
  ['engine', 'Engine'],
  ['road_feel_front_rear_front', 'Road Feel Front/Rear Front'],
  ['road_feel_front_rear_rear', 'Road Feel Front/Rear Rear'],
];

export function chartLabel(eventName: string): string {
  return LABELS.find(([fragment]) => eventName.includes(fragment))?.[1] ?? eventName;
}

export function initiallyChecked(eventName: string): boolean {
  return eventName.includes('wheel_slip');
}

export const MAX_POINTS = 1000;

export interface Point {
  time: number;
  gain: number;
}

// The series with `point` added at its end, keeping the newest `MAX_POINTS`.
export function appendPoint(points: readonly Point[], point: Point): Point[] {
  const next = [...points, point];
  return next.length > MAX_POINTS ? next.slice(next.length - MAX_POINTS) : next;
}

// The gain an oscillator event carries in `current.gain`; anything else is not plotted.
export function payloadGain(payload: unknown): number | null {
  if (typeof payload !== 'object' || payload === null) return null;
  const current = (payload as { current?: unknown }).current;
  if (typeof current !== 'object' || current === null) return null;
  const gain = (current as { gain?: unknown }).gain;
  return typeof gain === 'number' && Number.isFinite(gain) ? gain : null;
}
