// The settings page's update button, shown while auto-update is off.

export function updateButtonTitle(updating: boolean, updateAvailable: boolean): string {
  if (updating) return 'Updating...';
  return updateAvailable ? 'Update Now' : 'Updated';
}
