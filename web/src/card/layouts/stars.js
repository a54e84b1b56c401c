// The seeded star field of the starry-sky card: the same quote always gives
// the same sky.
const multiplier = 9301;
const increment = 49297;
const modulus = 233280;
const seedFactor = 97;
export const starCount = 130;

// A small linear congruential generator yielding numbers in [0, 1).
export function starRandom(id) {
  let state = id * seedFactor;
  return () => {
    state = (state * multiplier + increment) % modulus;
    return state / modulus;
  };
}

// The stars over a card of width w and height cardH: alpha, centre, radius.
// The four draws per star are taken in that order.
export function starField(id, w, cardH, count = starCount) {
  const next = starRandom(id);
  const stars = [];
  for (let i = 0; i < count; i += 1) {
    const alpha = 0.15 + 0.5 * next();
    const x = w * next();
    const y = 0.6 * cardH * next();
    const r = 1.8 * next() + 0.4;
    stars.push({ alpha, x, y, r });
  }
  return stars;
}
