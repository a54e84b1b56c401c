// QR Code encoding of a listen link: one 8-bit byte segment at error
// correction level H, smallest version that holds it, mask by the encoder's
// own penalty rule.
import qrcode from 'qrcode-generator';

// Data codewords of versions 1 to 40 at level H (ISO/IEC 18004, table 7).
const DATA_CODEWORDS_H = [
  9, 16, 26, 36, 46, 60, 66, 86, 100, 122,
  140, 158, 180, 197, 223, 253, 283, 313, 341, 385,
  406, 442, 464, 514, 538, 596, 628, 661, 701, 745,
  793, 845, 901, 961, 986, 1054, 1096, 1142, 1222, 1276,
];

// The encoder turns each UTF-16 unit into its low byte; handing it the UTF-8
// bytes one per character keeps text beyond ASCII correct (ASCII is unchanged).
export function utf8Binary(text) {
  let out = '';
  for (const b of new TextEncoder().encode(text)) out += String.fromCharCode(b);
  return out;
}

// Smallest version whose level-H capacity holds a byte segment of this many
// bytes: 4 bits of mode, an 8-bit count up to version 9 and a 16-bit one from
// version 10, 8 bits per byte. 0 when even version 40 is too small.
export function codeVersionForBytes(bytes) {
  for (let v = 1; v <= 40; v++) {
    const countBits = v <= 9 ? 8 : 16;
    if (4 + countBits + 8 * bytes <= 8 * DATA_CODEWORDS_H[v - 1]) return v;
  }
  return 0;
}

export function codeVersionFor(text) {
  return codeVersionForBytes(new TextEncoder().encode(text).length);
}

// The module matrix of the link: { count, isDark(row, col) }.
export function encodeLink(text) {
  const bytes = utf8Binary(text);
  if (codeVersionForBytes(bytes.length) === 0) {
    throw new Error('link too long for a listen code');
  }
  const code = qrcode(0, 'H');
  // 'Byte' pins the segment mode, so the encoder never picks numeric or
  // alphanumeric segments of its own accord.
  code.addData(bytes, 'Byte');
  code.make();
  return { count: code.getModuleCount(), isDark: (row, col) => code.isDark(row, col) };
}
