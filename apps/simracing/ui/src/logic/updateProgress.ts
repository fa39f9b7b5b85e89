/** Shown percentage of a download: whole, at most 100, 0 while the total is not known. */
export function updatePercentage(downloaded: number, total: number): number {
  if (!(total > 0)) return 0;
  return Math.round(Math.min((downloaded / total) * 100, 100));
}

/** How much of a download of unknown size has arrived, in megabytes with one decimal. */
export function downloadedText(bytes: number): string {
  return `${(bytes / 1_000_000).toFixed(1)} MB`;
}
