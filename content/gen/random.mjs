// A small seeded generator, so the sample pack comes out the same on every run.
// Each part of the pack draws from its own named stream: changing how one part
// is made leaves the others as they were.

function hashSeed(text) {
  let h = 2166136261 >>> 0;
  for (let k = 0; k < text.length; k++) {
    h ^= text.charCodeAt(k);
    h = Math.imul(h, 16777619) >>> 0;
  }
  return h;
}

export function stream(name) {
  // sfc32 seeded from the name
  let a = hashSeed(name), b = hashSeed(`${name}#b`), c = hashSeed(`${name}#c`), d = 1;
  const next = () => {
    const t = (((a + b) >>> 0) + d) >>> 0;
    d = (d + 1) >>> 0;
    a = b ^ (b >>> 9);
    b = (c + (c << 3)) >>> 0;
    c = ((c << 21) | (c >>> 11)) >>> 0;
    c = (c + t) >>> 0;
    return t / 4294967296;
  };
  for (let k = 0; k < 16; k++) next();

  const r = {
    next,
    // whole number from lo to hi, both included
    int: (lo, hi) => lo + Math.floor(next() * (hi - lo + 1)),
    pick: (list) => list[Math.floor(next() * list.length)],
    chance: (p) => next() < p,
    shuffle(list) {
      for (let k = list.length - 1; k > 0; k--) {
        const j = Math.floor(next() * (k + 1));
        [list[k], list[j]] = [list[j], list[k]];
      }
      return list;
    },
    // standard normal, by Box-Muller
    normal() {
      const u = 1 - next();
      return Math.sqrt(-2 * Math.log(u)) * Math.cos(2 * Math.PI * next());
    },
    // picks from [[weight, value], ...]
    weighted(table) {
      const total = table.reduce((s, [w]) => s + w, 0);
      let x = next() * total;
      for (const [w, v] of table) {
        if ((x -= w) < 0) return v;
      }
      return table[table.length - 1][1];
    },
  };
  return r;
}

// Nudges values by one, at random, until they add up to `target`, keeping each
// inside lo..hi (per value, when lo/hi are functions of the index).
export function fitSum(values, target, rng, lo, hi) {
  const low = typeof lo === 'function' ? lo : () => lo;
  const high = typeof hi === 'function' ? hi : () => hi;
  let sum = values.reduce((s, v) => s + v, 0);
  let guard = 0;
  while (sum !== target) {
    if (++guard > 10_000_000) throw new Error(`cannot reach the sum ${target}`);
    const k = Math.floor(rng.next() * values.length);
    if (sum < target && values[k] < high(k)) {
      values[k]++;
      sum++;
    } else if (sum > target && values[k] > low(k)) {
      values[k]--;
      sum--;
    }
  }
  return values;
}

// Chooses items whose sizes add up to exactly `target`, largest first, then
// the small ones that close the gap.
export function pickBySize(items, sizeOf, target, rng) {
  const order = rng.shuffle([...items]);
  const chosen = new Set();
  let sum = 0;
  for (const it of order) {
    const s = sizeOf(it);
    if (sum + s <= target) {
      chosen.add(it);
      sum += s;
      if (sum === target) return chosen;
    }
  }
  throw new Error(`no subset adds up to ${target} (reached ${sum})`);
}
