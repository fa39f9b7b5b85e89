// Reads what the committed media files promise about playback, without decoding a picture.

/**
 * How many times a browser plays a GIF before it rests on the last frame: once plus the repeats
 * its looping application extension names, once without one, Infinity for a count of 0. Throws
 * on bytes that are not a well-formed GIF.
 */
export function gifPlays(bytes: Uint8Array): number {
  const ascii = (from: number, length: number) => String.fromCharCode(...bytes.subarray(from, from + length));
  if (!/^GIF8[79]a$/.test(ascii(0, 6))) throw new Error('not a GIF');
  const colourTable = (flags: number) => (flags & 0x80 ? 3 << ((flags & 0x07) + 1) : 0);
  let at = 13 + colourTable(bytes[10]);
  const skipSubBlocks = () => {
    while (bytes[at] !== 0) {
      if (at >= bytes.length) throw new Error('GIF ends inside a block');
      at += bytes[at] + 1;
    }
    at += 1;
  };
  let plays = 1;
  for (;;) {
    const introducer = bytes[at];
    if (introducer === 0x3b) return plays;
    if (introducer === 0x21) {
      const label = bytes[at + 1];
      at += 2;
      const identifier = bytes[at] === 11 ? ascii(at + 1, 11) : '';
      if (label === 0xff && (identifier === 'NETSCAPE2.0' || identifier === 'ANIMEXTS1.0')) {
        const loop = at + 12;
        if (bytes[loop] === 3 && bytes[loop + 1] === 1) {
          const repeats = bytes[loop + 2] | (bytes[loop + 3] << 8);
          plays = repeats === 0 ? Infinity : 1 + repeats;
        }
      }
      skipSubBlocks();
    } else if (introducer === 0x2c) {
      at += 10 + colourTable(bytes[at + 9]) + 1;
      skipSubBlocks();
    } else {
      throw new Error(`unexpected GIF block 0x${introducer?.toString(16)} at ${at}`);
    }
  }
}

export interface VideoTrack {
  width: number;
  height: number;
  framesPerSecond: number;
}

// EBML ids of the elements on the way from the file's top to a track's frame rate and size.
const SEGMENT = 0x18538067;
const TRACKS = 0x1654ae6b;
const TRACK_ENTRY = 0xae;
const VIDEO = 0xe0;
const DEFAULT_DURATION = 0x23e383;
const PIXEL_WIDTH = 0xb0;
const PIXEL_HEIGHT = 0xba;
const MASTERS = new Set([SEGMENT, TRACKS, TRACK_ENTRY, VIDEO]);

/** The first video track of a WebM file: its size and its frames per second (from the frame duration). */
export function webmVideoTrack(bytes: Uint8Array): VideoTrack {
  const found = new Map<number, number>();
  const vint = (at: number, keepMarker: boolean) => {
    const length = Math.clz32(bytes[at]) - 23;
    if (length < 1 || length > 8) throw new Error(`bad EBML number at ${at}`);
    let value = keepMarker ? bytes[at] : bytes[at] & (0xff >> length);
    for (let i = 1; i < length; i++) value = value * 256 + bytes[at + i];
    return { value, length };
  };
  const walk = (from: number, to: number) => {
    let at = from;
    while (at < to) {
      const id = vint(at, true);
      const size = vint(at + id.length, false);
      const body = at + id.length + size.length;
      const end = Math.min(body + size.value, to);
      if (MASTERS.has(id.value)) walk(body, end);
      else if (!found.has(id.value)) {
        let value = 0;
        for (let i = body; i < end && size.value <= 8; i++) value = value * 256 + bytes[i];
        found.set(id.value, value);
      }
      if (found.has(DEFAULT_DURATION) && found.has(PIXEL_WIDTH) && found.has(PIXEL_HEIGHT)) return;
      at = end;
    }
  };
  walk(0, bytes.length);
  const frameNanoseconds = found.get(DEFAULT_DURATION);
  const width = found.get(PIXEL_WIDTH);
  const height = found.get(PIXEL_HEIGHT);
  if (!frameNanoseconds || !width || !height) throw new Error('no video track with a frame duration');
  return { width, height, framesPerSecond: 1e9 / frameNanoseconds };
}
