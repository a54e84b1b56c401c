// Reads the frame header of a JPEG file: its size and whether it is baseline,
// extended sequential or progressive. Nothing is decoded.

const frameKinds = {
  0xc0: 'baseline', 0xc1: 'sequential', 0xc2: 'progressive', 0xc3: 'lossless',
  0xc5: 'sequential', 0xc6: 'progressive', 0xc7: 'lossless',
  0xc9: 'sequential', 0xca: 'progressive', 0xcb: 'lossless',
  0xcd: 'sequential', 0xce: 'progressive', 0xcf: 'lossless',
};

// Returns { width, height, kind } or throws with the reason the bytes are not a readable JPEG.
export function jpegInfo(bytes) {
  if (bytes.length < 4 || bytes[0] !== 0xff || bytes[1] !== 0xd8) throw new Error('not a JPEG file (no start-of-image marker)');
  let at = 2;
  while (at + 4 <= bytes.length) {
    if (bytes[at] !== 0xff) throw new Error(`broken JPEG marker at byte ${at}`);
    let marker = bytes[at + 1];
    while (marker === 0xff && at + 2 < bytes.length) marker = bytes[++at + 1];
    at += 2;
    if (marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue; // no length follows
    if (marker === 0xd9 || marker === 0xda) break; // image data begins before any frame header
    const length = (bytes[at] << 8) | bytes[at + 1];
    if (length < 2 || at + length > bytes.length) throw new Error(`JPEG segment at byte ${at - 2} runs past the end`);
    if (frameKinds[marker]) {
      if (length < 8) throw new Error('JPEG frame header too short');
      const height = (bytes[at + 3] << 8) | bytes[at + 4];
      const width = (bytes[at + 5] << 8) | bytes[at + 6];
      return { width, height, kind: frameKinds[marker] };
    }
    at += length;
  }
  throw new Error('JPEG file without a frame header');
}
