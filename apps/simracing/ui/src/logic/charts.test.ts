import { describe, expect, it } from 'vitest';
import { appendPoint, chartLabel, GRAPH_EVENTS, initiallyChecked, MAX_POINTS, payloadGain } from './charts';

describe('graph events', () => {
  it('labels the nine events and checks the four wheel-slip ones', () => {
    expect(GRAPH_EVENTS.map((name) => [chartLabel(name), initiallyChecked(name)])).toEqual([
      ['ABS', false],
      ['Engine', false],
      ['Gear Shift', false],
      ['Wheel Slip Front Left', true],
      ['Wheel Slip Front Right', true],
      ['Wheel Slip Rear Left', true],
      ['Wheel Slip Rear Right', true],
      ['Road Feel Front/Rear Front', false],
      ['Road Feel Front/Rear Rear', false],
    ]);
    expect(GRAPH_EVENTS[0]).toBe('effect_oscillator_settings_abs');
  });

  it.each([
    // 'abs' comes first in the list, so any name that holds it is ABS.
    { name: 'effect_oscillator_settings_engine_abs', label: 'ABS' },
    { name: 'something_else', label: 'something_else' },
  ])('labels $name as $label', ({ name, label }) => {
    expect(chartLabel(name)).toBe(label);
  });
});

describe('series', () => {
  it('keeps the newest points up to the limit', () => {
    let points = Array.from({ length: MAX_POINTS }, (_, i) => ({ time: i, gain: 0 }));
    points = appendPoint(points, { time: MAX_POINTS, gain: 1 });
    expect(points).toHaveLength(MAX_POINTS);
    expect(points[0].time).toBe(1);
    expect(points.at(-1)).toEqual({ time: MAX_POINTS, gain: 1 });
    expect(appendPoint([], { time: 5, gain: 0.5 })).toEqual([{ time: 5, gain: 0.5 }]);
  });

  it.each([
    { payload: { current: { gain: 0.7 } }, gain: 0.7 },
    { payload: { current: { gain: '0.7' } }, gain: null },
    { payload: { current: null }, gain: null },
    { payload: 'text', gain: null },
    { payload: null, gain: null },
  ])('reads the gain of $payload', ({ payload, gain }) => {
    expect(payloadGain(payload)).toBe(gain);
  });
});
