// What a refused save of a preset tells the user: that nothing was saved, and the program's reason.

export const SAVE_FAILED_TITLE = 'Save failed';

export function saveFailedDescription(reason: string): string {
  return reason === '' ? 'The preset could not be saved.' : `The preset could not be saved: ${reason}`;
}
