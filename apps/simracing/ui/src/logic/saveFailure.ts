// What a refused save of a preset tells the user: that nothing was saved, and the program's reason.

export const SAVE_FAILED_TITLE = 'Save failed';

// The program's reason for refusing a new preset whose title already names a stored one.
export const TITLE_TAKEN_REASON = 'Title should always be unique';

export function saveFailedDescription(reason: string): string {
  return reason === '' ? 'The preset could not be saved.' : `The preset could not be saved: ${reason}`;
}
