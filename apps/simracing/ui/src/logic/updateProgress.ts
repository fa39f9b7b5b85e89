/** Shown percentage of a download: whole, at most 100, 0 while the total is not known. */
export function updatePercentage(downloaded: number, total: number): number {
  if (!(total > 0)) return 0;
  return Math.round(Math.min((downloaded / total) * 100, 100));
}
