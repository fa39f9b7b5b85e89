import { updateServer } from '../bridge';
import { BRAND } from '../brand';

export const FETCH_TIMEOUT_MS = 10_000;

const LOOPBACK = new Set(['127.0.0.1', 'localhost', '[::1]']);

/**
 * The address of `path` on the maker's update server. Only HTTPS is used, plain HTTP only to this
 * machine's loopback (where tests serve it). Throws when no server is configured or the
 * configured one is not allowed, so that the fetch counts as failed.
 */
export function updateServerUrl(path: string): string {
  const base = updateServer();
  if (base === '') throw new Error('no update server is configured');
  const url = new URL(base.replace(/\/+$/, '') + path);
  if (url.protocol !== 'https:' && !(url.protocol === 'http:' && LOOPBACK.has(url.hostname))) {
    throw new Error(`the update server must be reached over https: ${url.origin}`);
  }
  return url.href;
}

/** GETs `path` from the update server, giving up after the time-out. */
export function fetchFromUpdateServer(path: string): Promise<Response> {
  return fetch(updateServerUrl(path), {
    signal: AbortSignal.timeout(FETCH_TIMEOUT_MS),
    credentials: 'omit',
    referrerPolicy: 'no-referrer',
  });
}

export interface Notice {
  content: string;
  skippable: boolean;
}

export function isNotice(value: unknown): value is Notice {
  return (
    typeof value === 'object' &&
    value !== null &&
    typeof (value as Notice).content === 'string' &&
    typeof (value as Notice).skippable === 'boolean'
  );
}

export const noticePath = (channel: 'prod' | 'beta', version: string) =>
  `/${BRAND}/${channel}/${encodeURIComponent(version)}/interception.json`;

export const channelFor = (configDir: string): 'prod' | 'beta' =>
  configDir.includes('beta') ? 'beta' : 'prod';

/**
 * The start-up notice: the notice on a 200 answer, null on any other status. A network failure,
 * a body that is not JSON or a body of the wrong shape throws.
 */
export async function fetchNotice(channel: 'prod' | 'beta', version: string): Promise<Notice | null> {
  const response = await fetchFromUpdateServer(noticePath(channel, version));
  if (response.status !== 200) return null;
  const body: unknown = await response.json();
  if (!isNotice(body)) throw new TypeError('the notice is not {content: string, skippable: boolean}');
  return body;
}

export const RELEASE_NOTES_PATH = '/orvik/prod/latest.json';

export interface ReleaseNotes {
  version: string;
  notes: string;
}

/** The latest release's notes; empty version and notes on any failure. */
export async function fetchReleaseNotes(): Promise<ReleaseNotes> {
  try {
    const response = await fetchFromUpdateServer(RELEASE_NOTES_PATH);
    if (!response.ok) return { version: '', notes: '' };
    const body = (await response.json()) as Partial<ReleaseNotes> | null;
    return {
      version: typeof body?.version === 'string' ? body.version : '',
      notes: typeof body?.notes === 'string' ? body.notes : '',
    };
  } catch (error) {
    console.error('release notes:', error);
    return { version: '', notes: '' };
  }
}
