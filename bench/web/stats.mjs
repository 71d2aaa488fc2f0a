// The browser bench's arithmetic and printing: medians and percentiles, a
// seeded generator for the moments of the key presses, and the table of
// figures. Nothing here knows the browser.

export function median(v) {
  if (!v.length) return NaN;
  const s = [...v].sort((a, b) => a - b);
  const n = s.length;
  return n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
}

// The nearest-rank percentile P (0 ... 100).
export function percentile(v, p) {
  if (!v.length) return NaN;
  const s = [...v].sort((a, b) => a - b);
  const rank = Math.ceil((p / 100) * s.length);
  return s[Math.min(Math.max(rank, 1), s.length) - 1];
}

// A small seeded generator (mulberry32), so that each run presses at the
// same moments.
export function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Key to screen from what the page recorded (browser.mjs): for each
// keydown (keys: its timeStamp, had: when the page had it, moved: the
// program's "1" where it moved the piece) the program's first draw on its
// picture at or after `had`, then the end of the first frame at or after
// that draw (frames, with starts: when each frame's callback began; draws
// and frames in time order). Each key's time runs from its timeStamp to
// that frame's end, split into the legs: the browser's input (to the page's
// first listener), the program's handling (to its draw), the wait for the
// frame (to its callback; none for a draw made in it) and the frame (to
// its end). A key that moved nothing is unmoved; one with no draw after
// it, or whose frame came more than 1 s later, lost.
export function keysToScreen({ keys, had, moved, draws, frames, starts }) {
  const times = [];
  const legs = { input: [], handle: [], wait: [], draw: [] };
  let unmoved = 0, lost = 0;
  let d = 0, f = 0;
  for (let i = 0; i < keys.length; ++i) {
    if (moved[i] !== '1') {
      ++unmoved;
      continue;
    }
    while (d < draws.length && draws[d] < had[i]) ++d;
    if (d === draws.length) {
      ++lost;
      continue;
    }
    while (f < frames.length && frames[f] < draws[d]) ++f;
    if (f === frames.length || frames[f] - keys[i] > 1000) {
      ++lost;
      continue;
    }
    times.push(frames[f] - keys[i]);
    legs.input.push(had[i] - keys[i]);
    legs.handle.push(draws[d] - had[i]);
    legs.wait.push(Math.max(0, starts[f] - draws[d]));
    legs.draw.push(frames[f] - Math.max(starts[f], draws[d]));
  }
  return { times, legs, unmoved, lost };
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ------------------------------------------------------------ printing

export const f2 = (x) => (Number.isFinite(x) ? x.toFixed(2) : '—');
export const ms = (x) => f2(x) + ' ms';
export const ratio = (x) => f2(x) + ' ×';
export const pct = (x) => (Number.isFinite(x) ? (x * 100).toFixed(3) + ' %' : '—');
// Sizes in decimal kilobytes, the unit of the size goal.
export const kB = (n) => (n / 1000).toFixed(1) + ' kB';

export function verdict(ok) {
  return ok ? 'met' : 'NOT MET';
}

// One row of the table: what was measured, the game's and bare's figures as
// printed, how they compare, the goal and whether it is met.
export function row(measure, game, bare = '', compared = '', goal = '', met = '') {
  return [measure, game, bare, compared, goal, met];
}

export function printTable(rows, out = console.log) {
  const head = ['measure', 'game', 'bare', 'game against bare', 'goal', ''];
  const all = [head, ...rows];
  const width = head.map((_, i) => Math.max(...all.map((r) => String(r[i] ?? '').length)));
  const line = (r) => '| ' + r.map((c, i) => String(c ?? '').padEnd(width[i])).join(' | ') + ' |';
  out(line(head));
  out('|' + width.map((w) => '-'.repeat(w + 2)).join('|') + '|');
  for (const r of rows) out(line(r));
}
