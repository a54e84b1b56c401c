// A drawing-context stand-in for the pure card tests: every character is half
// the font's pixel size wide, and drawing calls are recorded.
export function fontSize(font) {
  const m = /(\d+(?:\.\d+)?)px/.exec(font);
  if (!m) throw new Error(`no size in font "${font}"`);
  return Number(m[1]);
}

export function stubContext() {
  const stack = [];
  const ctx = {
    font: '10px serif',
    fillStyle: '#000000',
    strokeStyle: '#000000',
    textAlign: 'start',
    fonts: [],
    texts: [],
    measureText(t) {
      return { width: [...t].length * fontSize(ctx.font) * 0.5 };
    },
    fillText(text, x, y) {
      ctx.texts.push({ text, x, y, font: ctx.font, fill: ctx.fillStyle });
    },
    createLinearGradient(x0, y0, x1, y1) {
      return { gradient: [x0, y0, x1, y1], addColorStop() {} };
    },
    save() {
      stack.push({ font: ctx.font, fillStyle: ctx.fillStyle, textAlign: ctx.textAlign });
    },
    restore() {
      Object.assign(ctx, stack.pop());
    },
  };
  // Record every font set, to see which sizes a fit tries.
  let current = ctx.font;
  Object.defineProperty(ctx, 'font', {
    get: () => current,
    set: (v) => {
      current = v;
      ctx.fonts.push(v);
    },
  });
  return ctx;
}
