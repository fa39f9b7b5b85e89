import { describe, expect, it } from 'vitest';
import {
  cornerAmplitude,
  cornerAmplitudes,
  type EffectEntry,
  isEffectOn,
  mergeSplit,
  replaceView,
  setCornerAmplitude,
  splitEffects,
  switchEffect,
} from './zones';

function effect(
  effectName: string,
  zones: [string, number][],
  extra: Partial<EffectEntry> = {},
): EffectEntry {
  return {
    effectName,
    activeZones: zones.map(([zoneName, amplitude]) => ({ zoneName, amplitude })),
    relativeGain: 1,
    customizations: null,
    ...extra,
  };
}

describe('split and merge', () => {
  const wheelSlip = effect(
    'wheelSlip',
    [
      ['seatFrontLeft', 0.3],
      ['backrestMiddleLeft', 0.6],
      ['seatMiddleRight', 0.2],
    ],
    { relativeGain: 0.7, customizations: { front: '1.5' } },
  );

  it('splits each effect into its backrest part and its seat part, keeping its gain and customizations', () => {
    const split = splitEffects([wheelSlip, effect('abs', [['backrestBottomRight', 1]])]);
    expect(split.backrestZones).toEqual([
      effect('wheelSlip', [['backrestMiddleLeft', 0.6]], {
        relativeGain: 0.7,
        customizations: { front: '1.5' },
      }),
      effect('abs', [['backrestBottomRight', 1]]),
    ]);
    expect(split.seatZones).toEqual([
      effect(
        'wheelSlip',
        [
          ['seatFrontLeft', 0.3],
          ['seatMiddleRight', 0.2],
        ],
        { relativeGain: 0.7, customizations: { front: '1.5' } },
      ),
    ]);
  });

  it('leaves an effect without zones out of both views', () => {
    expect(splitEffects([effect('engine', [])])).toEqual({ backrestZones: [], seatZones: [] });
  });

  it.each([
    {
      name: 'seat zones first in the preset',
      input: [wheelSlip],
      merged: [
        effect(
          'wheelSlip',
          [
            ['backrestMiddleLeft', 0.6],
            ['seatFrontLeft', 0.3],
            ['seatMiddleRight', 0.2],
          ],
          { relativeGain: 0.7, customizations: { front: '1.5' } },
        ),
      ],
    },
    {
      name: 'backrest zones first in the preset',
      input: [
        effect('engine', [
          ['backrestBottomLeft', 0.4],
          ['seatFrontRight', 0.5],
        ]),
      ],
      merged: [
        effect('engine', [
          ['backrestBottomLeft', 0.4],
          ['seatFrontRight', 0.5],
        ]),
      ],
    },
    {
      name: 'seat-only effect before a backrest effect',
      input: [effect('engine', [['seatFrontLeft', 0.5]]), effect('abs', [['backrestMiddleRight', 1]])],
      merged: [effect('abs', [['backrestMiddleRight', 1]]), effect('engine', [['seatFrontLeft', 0.5]])],
    },
  ])('split then merge ($name) gives backrest zones before seat zones', ({ input, merged }) => {
    expect(mergeSplit(splitEffects(input))).toEqual(merged);
  });

  it("replaces one view's part and keeps the other", () => {
    const split = splitEffects([
      effect('engine', [
        ['seatFrontLeft', 0.5],
        ['backrestMiddleLeft', 0.2],
      ]),
    ]);
    const seat = [effect('abs', [['seatMiddleLeft', 0.9]])];
    expect(replaceView(split, 'seat', seat)).toEqual([
      effect('engine', [['backrestMiddleLeft', 0.2]]),
      effect('abs', [['seatMiddleLeft', 0.9]]),
    ]);
    expect(replaceView(split, 'back', [])).toEqual([effect('engine', [['seatFrontLeft', 0.5]])]);
  });

  it('does not change the lists it is given', () => {
    const input = [wheelSlip];
    const before = structuredClone(input);
    const split = splitEffects(input);
    const splitBefore = structuredClone(split);
    mergeSplit(split);
    replaceView(split, 'back', []);
    expect(input).toEqual(before);
    expect(split).toEqual(splitBefore);
  });
});

describe('corner amplitudes', () => {
  const back = [
    effect('roadFeel', [
      ['backrestMiddleLeft', 0.25],
      ['backrestMiddleRight', 1],
      ['backrestBottomLeft', 0.4],
    ]),
  ];

  it('maps each corner of the back view to its zone, in percent, 0 where missing', () => {
    expect(cornerAmplitudes(back, 'roadFeel', 'back')).toEqual({
      'top-left': 25,
      'top-right': 100,
      'middle-left': 40,
      'middle-right': 0,
    });
    expect(cornerAmplitude(back, 'engine', 'back', 'top-left')).toBe(0);
  });

  it('maps each corner of the seat view to its zone', () => {
    const seat = [
      effect('abs', [
        ['seatFrontLeft', 0.1],
        ['seatFrontRight', 0.2],
        ['seatMiddleLeft', 0.3],
        ['seatMiddleRight', 0.5],
      ]),
    ];
    expect(cornerAmplitudes(seat, 'abs', 'seat')).toEqual({
      'top-left': 10,
      'top-right': 20,
      'middle-left': 30,
      'middle-right': 50,
    });
  });
});

describe('switching effects on and off', () => {
  it.each([
    { name: 'no entry', list: [] as EffectEntry[], on: false },
    { name: 'all zones at 0', list: [effect('engine', [['seatFrontLeft', 0]])], on: false },
    {
      name: 'one zone above 0',
      list: [
        effect('engine', [
          ['seatFrontLeft', 0],
          ['seatFrontRight', 0.01],
        ]),
      ],
      on: true,
    },
    { name: 'another effect on', list: [effect('abs', [['seatFrontLeft', 1]])], on: false },
  ])('engine with $name is on: $on', ({ list, on }) => {
    expect(isEffectOn(list, 'engine')).toBe(on);
  });

  it.each([
    { view: 'seat' as const, zones: ['seatFrontLeft', 'seatFrontRight'] },
    { view: 'back' as const, zones: ['backrestMiddleLeft', 'backrestMiddleRight'] },
  ])('switching a new effect on in the $view view adds it on the two top corners', ({ view, zones }) => {
    const others = [effect('abs', [[zones[0], 1]])];
    const on = switchEffect(others, 'engine', view, true);
    expect(on).toEqual([
      ...others,
      effect('engine', [
        [zones[0], 0.5],
        [zones[1], 0.5],
      ]),
    ]);
    const off = switchEffect(on, 'engine', view, false);
    expect(off[1]).toEqual(
      effect('engine', [
        [zones[0], 0],
        [zones[1], 0],
      ]),
    );
    expect(isEffectOn(off, 'engine')).toBe(false);
    expect(off[0]).toBe(others[0]);
  });

  it('switching an existing effect on puts every one of its zones at 0.5, keeping its gain and customizations', () => {
    const list = [
      effect(
        'wheelSlip',
        [
          ['seatMiddleLeft', 0],
          ['seatMiddleRight', 0.9],
        ],
        { relativeGain: 0.3, customizations: { a: '1' } },
      ),
    ];
    expect(switchEffect(list, 'wheelSlip', 'seat', true)).toEqual([
      effect(
        'wheelSlip',
        [
          ['seatMiddleLeft', 0.5],
          ['seatMiddleRight', 0.5],
        ],
        { relativeGain: 0.3, customizations: { a: '1' } },
      ),
    ]);
  });

  it('switching a missing effect off changes nothing', () => {
    const list = [effect('abs', [['seatFrontLeft', 1]])];
    expect(switchEffect(list, 'engine', 'seat', false)).toEqual(list);
  });
});

describe('tuning a corner', () => {
  it("a tuned 40 on the back view's middle-left corner writes 0.4 to backrestBottomLeft; 0 removes it", () => {
    const list = [effect('engine', [['backrestMiddleLeft', 0.5]])];
    const tuned = setCornerAmplitude(list, 'engine', 'back', 'middle-left', 40);
    expect(tuned).toEqual([
      effect('engine', [
        ['backrestMiddleLeft', 0.5],
        ['backrestBottomLeft', 0.4],
      ]),
    ]);
    expect(setCornerAmplitude(tuned, 'engine', 'back', 'middle-left', 0)).toEqual(list);
  });

  it('changes an existing zone in place', () => {
    const list = [
      effect('abs', [
        ['seatFrontLeft', 0.5],
        ['seatFrontRight', 0.5],
      ]),
    ];
    expect(setCornerAmplitude(list, 'abs', 'seat', 'top-right', 75)).toEqual([
      effect('abs', [
        ['seatFrontLeft', 0.5],
        ['seatFrontRight', 0.75],
      ]),
    ]);
  });

  it("adds a missing effect with the one corner's zone", () => {
    expect(setCornerAmplitude([], 'roadFeel', 'seat', 'middle-right', 20)).toEqual([
      effect('roadFeel', [['seatMiddleRight', 0.2]]),
    ]);
  });

  const front = { zoneName: 'seatFrontLeft', amplitude: 0.5 };
  it.each([
    { percent: 40.4, zones: [front, { zoneName: 'seatFrontRight', amplitude: 0.4 }] },
    { percent: 150, zones: [front, { zoneName: 'seatFrontRight', amplitude: 1 }] },
    { percent: -5, zones: [front] },
    { percent: Number.NaN, zones: [front] },
  ])('keeps the amplitude within 0..1 in whole percent ($percent)', ({ percent, zones }) => {
    const list = [effect('abs', [['seatFrontLeft', 0.5]])];
    expect(setCornerAmplitude(list, 'abs', 'seat', 'top-right', percent)[0].activeZones).toEqual(zones);
  });
});
