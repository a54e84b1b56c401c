// A measuring stand-in for the fitting tests: every character is half the
// font's pixel size wide, so line breaks can be worked out by hand.
export function halfEmContext() {
  const ctx = {
    font: '10px serif',
    measureText(text) {
      const size = Number(/([\d.]+)px/.exec(ctx.font)[1]);
      return { width: [...text].length * size * 0.5 };
    },
  };
  return ctx;
}
