/**
 * Reads what the user typed into a percent field: a number rounded to a whole and limited to
 * 0..100, or null when the text is not a number (then nothing changes).
 */
export function parsePercent(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === '' || !/^[+-]?(\d+\.?\d*|\.\d+)$/.test(trimmed)) return null;
  const value = Number(trimmed);
  if (!Number.isFinite(value)) return null;
  return Math.min(100, Math.max(0, Math.round(value)));
}

/** How strongly a zone button shows its intensity (0..100), as an opacity step. */
export function zoneOpacity(zoneIntensity: number): 'off' | 0.2 | 0.5 | 0.75 | 1 {
  if (zoneIntensity <= 0) return 'off';
  if (zoneIntensity < 25) return 0.2;
  if (zoneIntensity < 50) return 0.5;
  if (zoneIntensity < 75) return 0.75;
  return 1;
}
