// What a failed "Send us Feedback" tells the user: that no mail program opened, the program's
// reason, and where to write instead.
import { SUPPORT_ADDRESS } from './supportAddress';

export const MAIL_FAILED_TITLE = 'No mail program';

export function mailFailedDescription(reason: string): string {
  const why = reason === '' ? 'No mail program could be opened.' : `No mail program could be opened: ${reason}.`;
  return `${why} Please write to ${SUPPORT_ADDRESS}.`;
}
