// Values the pages send to the back end, kept within what it reads: zone amplitudes are fractions
// 0..1 and the seat and backrest gains whole percentages (the back end refuses a gain that is not
// a whole number). A slider or a typed value can produce fractions, values out of range or NaN;
// they are brought into range here, once, before anything is sent.

export interface Gain {
  seat: number;
  backrest: number;
}

export function wholePercent(value: number): number {
  if (!Number.isFinite(value)) return 0;
  return Math.min(100, Math.max(0, Math.round(value)));
}

export function percentToAmplitude(percent: number): number {
  return wholePercent(percent) / 100;
}

export function gainForBackend(gain: Gain): Gain {
  return { seat: wholePercent(gain.seat), backrest: wholePercent(gain.backrest) };
}
