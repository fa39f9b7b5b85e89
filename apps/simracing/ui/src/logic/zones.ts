// The effect list of a preset seen per view of the seat: which zones belong to the seat and which
// to the backrest, how a view's list is merged back into one preset list, and the switch and
// slider rules of the effects and tuning pages. Every function returns new values and leaves its
// inputs untouched, so the results can go straight into React state.

import type { EffectsZoneModel } from '../navigation';
import type { UiEffect } from '../types';
import { percentToAmplitude } from './backendValues';

export type EffectEntry = UiEffect;

export type View = 'seat' | 'back';
export type Corner = 'top-left' | 'top-right' | 'middle-left' | 'middle-right';

export const EFFECTS = [
  { id: 'gearShift', label: 'Gearshift' },
  { id: 'engine', label: 'Engine' },
  { id: 'abs', label: 'ABS' },
  { id: 'wheelSlip', label: 'Wheelslip' },
  { id: 'roadFeel', label: 'Road Feel' },
] as const;

export type EffectId = (typeof EFFECTS)[number]['id'];

export function effectLabel(effectName: string): string | undefined {
  return EFFECTS.find((effect) => effect.id === effectName)?.label;
}

export function isView(text: string): text is View {
  return text === 'seat' || text === 'back';
}

export const CORNERS: readonly Corner[] = ['top-left', 'top-right', 'middle-left', 'middle-right'];

export const CORNER_ZONES: Record<View, Record<Corner, string>> = {
  seat: {
    'top-left': 'seatFrontLeft',
    'top-right': 'seatFrontRight',
    'middle-left': 'seatMiddleLeft',
    'middle-right': 'seatMiddleRight',
  },
  back: {
    'top-left': 'backrestMiddleLeft',
    'top-right': 'backrestMiddleRight',
    'middle-left': 'backrestBottomLeft',
    'middle-right': 'backrestBottomRight',
  },
};

// Amplitude given to every zone of an effect that is switched on.
export const SWITCHED_ON_AMPLITUDE = 0.5;

/** The effects of a preset split by view: {backrestZones, seatZones}. */
export type ZoneSplit = EffectsZoneModel;

function part(effect: EffectEntry, prefix: string): EffectEntry | null {
  const zones = effect.activeZones.filter((zone) => zone.zoneName.startsWith(prefix));
  if (zones.length === 0) return null;
  return {
    effectName: effect.effectName,
    activeZones: zones,
    customizations: effect.customizations,
    relativeGain: effect.relativeGain,
  };
}

export function splitEffects(effects: readonly EffectEntry[]): ZoneSplit {
  const split: ZoneSplit = { backrestZones: [], seatZones: [] };
  for (const effect of effects) {
    const back = part(effect, 'backrest');
    if (back) split.backrestZones.push(back);
    const seat = part(effect, 'seat');
    if (seat) split.seatZones.push(seat);
  }
  return split;
}

// Effects come out in order of first appearance (backrest list first), each with its backrest
// zones before its seat zones.
export function mergeSplit(split: ZoneSplit): EffectEntry[] {
  const merged: EffectEntry[] = [];
  const byName = new Map<string, EffectEntry>();
  for (const entry of [...split.backrestZones, ...split.seatZones]) {
    let effect = byName.get(entry.effectName);
    if (!effect) {
      effect = {
        effectName: entry.effectName,
        activeZones: [],
        relativeGain: entry.relativeGain,
        customizations: entry.customizations,
      };
      byName.set(entry.effectName, effect);
      merged.push(effect);
    }
    effect.activeZones.push(...entry.activeZones);
  }
  return merged;
}

export function viewList(split: ZoneSplit, view: View): EffectEntry[] {
  return view === 'seat' ? split.seatZones : split.backrestZones;
}

// The preset list after one view's part has been replaced by `list`.
export function replaceView(split: ZoneSplit, view: View, list: EffectEntry[]): EffectEntry[] {
  return mergeSplit(view === 'seat' ? { ...split, seatZones: list } : { ...split, backrestZones: list });
}

function findEffect(list: readonly EffectEntry[], effectName: string): EffectEntry | undefined {
  return list.find((entry) => entry.effectName === effectName);
}

// The corner's amplitude as a percentage; 0 when the effect or the zone is missing.
export function cornerAmplitude(
  list: readonly EffectEntry[],
  effectName: string,
  view: View,
  corner: Corner,
): number {
  const zoneName = CORNER_ZONES[view][corner];
  const zone = findEffect(list, effectName)?.activeZones.find((z) => z.zoneName === zoneName);
  return zone ? zone.amplitude * 100 : 0;
}

export function cornerAmplitudes(
  list: readonly EffectEntry[],
  effectName: string,
  view: View,
): Record<Corner, number> {
  const amplitudes = {} as Record<Corner, number>;
  for (const corner of CORNERS) amplitudes[corner] = cornerAmplitude(list, effectName, view, corner);
  return amplitudes;
}

export function isEffectOn(list: readonly EffectEntry[], effectName: string): boolean {
  return list.some(
    (entry) =>
      entry.effectName === effectName && entry.activeZones.some((zone) => zone.amplitude > 0),
  );
}

function withAmplitude(entry: EffectEntry, amplitude: number): EffectEntry {
  return {
    ...entry,
    activeZones: entry.activeZones.map((zone) => ({ ...zone, amplitude })),
  };
}

// Switching on gives every zone of the effect's entries 0.5, or adds the effect on the view's two
// top corners; switching off sets every zone to 0 and keeps the zones in the list.
export function switchEffect(
  list: readonly EffectEntry[],
  effectName: string,
  view: View,
  on: boolean,
): EffectEntry[] {
  if (findEffect(list, effectName)) {
    const amplitude = on ? SWITCHED_ON_AMPLITUDE : 0;
    return list.map((entry) =>
      entry.effectName === effectName ? withAmplitude(entry, amplitude) : entry,
    );
  }
  if (!on) return [...list];
  return [
    ...list,
    {
      effectName,
      activeZones: [
        { zoneName: CORNER_ZONES[view]['top-left'], amplitude: SWITCHED_ON_AMPLITUDE },
        { zoneName: CORNER_ZONES[view]['top-right'], amplitude: SWITCHED_ON_AMPLITUDE },
      ],
      customizations: null,
      relativeGain: 1,
    },
  ];
}

// Sets the corner's zone of the effect to the slider's percentage; 0 removes the zone from an
// effect in the list. An effect missing from the list is added with that one zone.
export function setCornerAmplitude(
  list: readonly EffectEntry[],
  effectName: string,
  view: View,
  corner: Corner,
  percent: number,
): EffectEntry[] {
  const zoneName = CORNER_ZONES[view][corner];
  const amplitude = percentToAmplitude(percent);
  const target = findEffect(list, effectName);
  if (!target) {
    return [
      ...list,
      { effectName, activeZones: [{ zoneName, amplitude }], customizations: null, relativeGain: 1 },
    ];
  }
  return list.map((entry) => {
    if (entry !== target) return entry;
    if (amplitude === 0) {
      return { ...entry, activeZones: entry.activeZones.filter((z) => z.zoneName !== zoneName) };
    }
    const present = entry.activeZones.some((z) => z.zoneName === zoneName);
    return {
      ...entry,
      activeZones: present
        ? entry.activeZones.map((z) => (z.zoneName === zoneName ? { ...z, amplitude } : z))
        : [...entry.activeZones, { zoneName, amplitude }],
    };
  });
}
