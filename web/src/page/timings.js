// Per-step render timings for benchmarks, reported by the page itself so that
// every engine that runs it reports the same steps. A caller that wants them
// puts an object in `globalThis.renderTimings` before a render; each step then
// adds its milliseconds under its name. Without that object nothing is
// recorded, and recording never changes what is drawn.
//
// Steps: fonts, cardDraw, cardEncode, cardDecode, photo, pageDraw, compose,
// jpeg, total. Steps that a cache spares (card, photo) are absent or small.
// Counts beside them: cardsDrawn (cards drawn in this page life so far) and
// cardsDecoded (decoded cards held after the render).

const now = () => globalThis.performance?.now?.() ?? Date.now();

function sink() {
  const t = globalThis.renderTimings;
  return t !== null && typeof t === 'object' ? t : null;
}

export function noteStep(name, ms) {
  const t = sink();
  if (t) t[name] = (t[name] ?? 0) + ms;
}

// Records a figure that is not a time (a count), replacing any before.
export function noteValue(name, value) {
  const t = sink();
  if (t) t[name] = value;
}

// Milliseconds recorded so far under a step (0 without a sink).
export function stepTotal(name) {
  return sink()?.[name] ?? 0;
}

// A stopwatch started now; calling it gives the milliseconds since.
export function stopwatch() {
  const t0 = now();
  return () => now() - t0;
}

// Starts `start()` and records under `name` how long its result takes to
// settle; yields that result (or failure) unchanged.
export function timeStep(name, start) {
  const elapsed = stopwatch();
  const note = () => noteStep(name, elapsed());
  return new Promise((ok) => ok(start())).then(
    (v) => {
      note();
      return v;
    },
    (e) => {
      note();
      throw e;
    },
  );
}

// Runs `fn` now and records how long it took under `name`.
export function timeSync(name, fn) {
  const elapsed = stopwatch();
  try {
    return fn();
  } finally {
    noteStep(name, elapsed());
  }
}
