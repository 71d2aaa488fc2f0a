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
