// The figures taken in the browser, a function each, every one the game
// beside the bare page in the same browser, one right after the other. Each takes
// the Browser (browser.mjs), the options (bench.mjs) and a function that
// prints a line of progress, and resolves to { data, rows }: its raw
// figures for the JSON and its rows of the table.
//
// The pages are folders of the site (CMakeLists.txt): zelvora (the game as
// shipped), probe (the game with a handle for the bench) and bare.
import { NETWORKS } from './browser.mjs';
import {
  f2, kB, keysToScreen, median, ms, pct, percentile, random, ratio, row, sleep, verdict,
} from './stats.mjs';

// A page's start, in ms from navigation (the document's time origin): the
// page's script begun (its mark "page.js"), the WebAssembly's request made
// (its fetch called) and its response ended, compiled, instantiated, the
// main window's element in #screen (made in the program's main()), the
// page running (main() has returned and the page shows #screen) and the
// first frame: the end of the first frame the browser rendered with the
// window shown and its canvases drawn (browser.mjs).
const LEGS = ['script', 'requested', 'downloaded', 'compiled', 'instantiated', 'window',
  'running', 'first'];
const LEG_NAMES = {
  script: "the page's script", requested: 'WebAssembly requested',
  downloaded: 'WebAssembly downloaded', compiled: 'compiled', instantiated: 'instantiated',
  window: 'window in #screen', running: 'running (main() done)',
  first: 'first frame',
};

function timeline(page) {
  return page.evaluate(() => {
    const wasm = performance.getEntriesByType('resource').find((e) => e.name.endsWith('/zelvora.wasm'));
    return {
      script: performance.getEntriesByName('page.js', 'mark')[0]?.startTime ?? null,
      requested: wasm?.fetchStart ?? null,
      downloaded: wasm?.responseEnd ?? null,
      compiled: window.__bench.compiled,
      instantiated: window.__bench.instantiated,
      window: window.__bench.window,
      running: window.__bench.running,
      first: window.__bench.first,
    };
  });
}

const legMedians = (loads) =>
  Object.fromEntries(LEGS.map((k) => [k, median(loads.map((x) => x[k]))]));
const legLine = (game, bare) =>
  LEGS.map((k) => `${LEG_NAMES[k]} ${f2(game[k])} / ${f2(bare[k])}`).join(', ') + ' ms';

// Rows for a set of loads: the first frame against a goal, then each leg
// before it.
function startRows(title, game, bare, goal, met) {
  const g = legMedians(game), b = legMedians(bare);
  return [
    row(title, ms(g.first), ms(b.first), ratio(g.first / b.first), goal, met(g.first, b.first)),
    ...LEGS.slice(0, -1).map((k) =>
      row(`  of which to ${LEG_NAMES[k]}`, ms(g[k]), ms(b[k]), ratio(g[k] / b[k]))),
  ];
}

// The start on the loopback's full speed: one warm-up load of each page,
// then --loads of each, alternating, each in a fresh context. The game's
// page as shipped, its service worker let in. Then the same again with the
// DevTools protocol's network domain on, as the phone's connections below
// need it, to tell what that instrumentation costs by itself.
export async function measureStartup(b, o, say) {
  const data = {};
  const rows = [];
  for (const watched of [false, true]) {
    const load = async (program) => {
      const opened = await b.open(program, { watchNetwork: watched });
      const r = await timeline(opened.page);
      await b.close(opened);
      return r;
    };
    await load('bare');
    await load('zelvora');
    const bare = [], game = [];
    for (let i = 0; i < o.loads; ++i) {
      bare.push(await load('bare'));
      game.push(await load('zelvora'));
    }
    const how = watched ? "with DevTools' network domain" : 'as a player loads it';
    say(`start-up ${how}, game / bare: ${legLine(legMedians(game), legMedians(bare))}`);
    data[watched ? 'watched' : 'plain'] = { bare, game };
    const title = `navigation to first frame, ${how} (${o.loads} loads)`;
    const all = startRows(title, game, bare, watched ? '' : '≤ 150 ms',
      (g) => (watched ? '' : verdict(g <= 150)));
    // As a player loads it, every leg; with the domain on, the total alone.
    rows.push(...(watched ? all.slice(0, 1) : all));
  }
  return { data, rows };
}

// The same on a phone's connection (NETWORKS, emulated by the browser for
// the page), each page served with Brotli and, in other loads, with gzip
// alone (the request's Accept-Encoding), --first-loads of each, alternating.
// Each load checks that the WebAssembly came compressed as asked, counts
// the bytes that came over the wire and notes what the page's service
// worker had kept by the first frame: the page registers it once the game
// runs, and it keeps the files the page has fetched, checked with the
// server, so it should have kept none by then and cost the first frame
// nothing.
const ENCODINGS = { Brotli: 'br', gzip: 'gzip' };

export async function measureFirstFrame(b, o, say) {
  const data = {};
  const rows = [];
  for (const [net, network] of Object.entries(NETWORKS)) {
    for (const [encodingName, encoding] of Object.entries(ENCODINGS)) {
      const name = `${net}, ${network.latency} ms, ${encodingName}`;
      const load = async (program) => {
        const opened = await b.open(program, {
          network, headers: encoding === 'gzip' ? { 'Accept-Encoding': 'gzip' } : undefined,
        });
        const { page, wire } = opened;
        const r = await timeline(page);
        // What the page's service worker had fetched for its cache by then.
        r.kept = await page.evaluate(async () => {
          const kept = [];
          for (const name of await caches.keys())
            for (const request of await (await caches.open(name)).keys())
              kept.push(new URL(request.url).pathname.replace(/^.*\//, '') || './');
          return kept;
        });
        await b.close(opened);
        const wasm = [...wire].find(([url]) => url.endsWith('/zelvora.wasm'));
        if (!wasm) throw new Error(`${program}/: no zelvora.wasm came over the wire`);
        if (wasm[1].encoding !== encoding)
          throw new Error(`${program}/: zelvora.wasm came with Content-Encoding "${wasm[1].encoding}", not ${encoding}`);
        r.bytes = [...wire.values()].reduce((s, w) => s + w.bytes, 0);
        r.files = Object.fromEntries([...wire].map(([url, w]) => [url.replace(/^.*\//, '') || './', w.bytes]));
        return r;
      };
      const bare = [], game = [];
      for (let i = 0; i < o.firstLoads; ++i) {
        bare.push(await load('bare'));
        game.push(await load('zelvora'));
      }
      data[name] = { bare, game };
      const bytes = (v) => median(v.map((x) => x.bytes));
      say(`first frame at ${name}, game / bare: ${legLine(legMedians(game), legMedians(bare))} ` +
        `(first frames ${game.map((x) => f2(x.first)).join(', ')} / ${bare.map((x) => f2(x.first)).join(', ')}); ` +
        `over the wire ${kB(bytes(game))} / ${kB(bytes(bare))}; ` +
        `the service worker had kept ${game.map((x) => x.kept.length).join(', ')} / ` +
        `${bare.map((x) => x.kept.length).join(', ')} files by then` +
        (game.some((x) => x.kept.includes('zelvora.wasm')) ? ', zelvora.wasm among them' : ''));
      // The goals are for Brotli, which every common host serves; gzip is
      // for information.
      const goal = encoding === 'br' ? network.goal : 0;
      const title = `first frame at ${name} (${o.firstLoads} loads)`;
      const all = startRows(title, game, bare, goal ? `≤ ${goal / 1000} s` : '',
        (g) => (goal ? verdict(g <= goal) : ''));
      // The legs of the Brotli loads; of the gzip loads, the download alone.
      rows.push(...(encoding === 'br' ? all : all.slice(0, 2)));
    }
  }
  return { data, rows };
}

// One key-to-screen run of PROGRAM with its clock at PERIOD ms: Left and
// Right alternately, 20 ... 80 ms apart (seeded), --presses of them, 1 s
// after the clock started; each timed by keysToScreen() (stats.mjs).
async function keyRun(b, o, program, period, seed) {
  const opened = await b.open(program, { serviceWorkers: 'block' });
  const { page } = opened;
  await page.evaluate((p) => window.zelvoraProbe.start(p), period);
  await sleep(1000);
  const next = random(seed);
  for (let i = 0; i < o.presses; ++i) {
    const key = i % 2 ? 'ArrowRight' : 'ArrowLeft';
    await page.keyboard.down(key);
    await page.keyboard.up(key);
    await sleep(20 + 60 * next());
  }
  await sleep(500);
  const r = await page.evaluate(() => ({
    keys: window.__bench.keys, had: window.__bench.had,
    frames: window.__bench.frames, starts: window.__bench.starts,
    draws: window.__bench.draws,
    moved: window.zelvoraProbe.keys(),
  }));
  await b.close(opened);
  if (r.moved.length !== r.keys.length)
    throw new Error(`${program}: the page saw ${r.keys.length} keydowns, the program ${r.moved.length}`);
  const { times, legs, unmoved, lost } = keysToScreen(r);
  return {
    median: median(times), p90: percentile(times, 90), p99: percentile(times, 99),
    seen: times.length, unmoved, lost,
    legs: Object.fromEntries(Object.entries(legs).map(([k, v]) => [k, median(v)])),
  };
}

// Key to screen at 500 ms and at 1 ms, --runs runs of bare then the game's
// probe; the verdicts on the median of the runs' ratios.
export async function measureKeys(b, o, say) {
  const data = {};
  const rows = [];
  for (const period of [500, 1]) {
    const runs = [];
    for (let i = 0; i < o.runs; ++i) {
      const bare = await keyRun(b, o, 'bare', period, 1000 + i);
      const game = await keyRun(b, o, 'probe', period, 1000 + i);
      const legs = (k) => `${f2(game.legs[k])} / ${f2(bare.legs[k])}`;
      say(`keys at ${period} ms, run ${i + 1}: median ${f2(game.median)} / ${f2(bare.median)} ms, ` +
        `p90 ${f2(game.p90)} / ${f2(bare.p90)}, p99 ${f2(game.p99)} / ${f2(bare.p99)}; ` +
        `seen ${game.seen} / ${bare.seen}, unmoved ${game.unmoved}, lost ${game.lost} / ${bare.lost}; ` +
        `medians of input ${legs('input')}, handling to the draw ${legs('handle')}, ` +
        `wait for the frame ${legs('wait')}, frame ${legs('draw')} ms`);
      runs.push({ bare, game });
    }
    data[period] = runs;
    for (const q of ['median', 'p90', 'p99']) {
      const r = median(runs.map((x) => x.game[q] / x.bare[q]));
      const goal = period === 500 && q !== 'p90' ? 1.1 : undefined;
      rows.push(row(`key to screen at ${period} ms, ${q}`,
        ms(median(runs.map((x) => x.game[q]))), ms(median(runs.map((x) => x.bare[q]))),
        ratio(r), goal ? `≤ ${goal} ×` : '', goal ? verdict(r <= goal) : ''));
    }
  }
  return { data, rows };
}

// The clock's ticks per second at 1 ms over --rate-s, from 1 s after it
// started.
async function rateRun(b, o, program) {
  const opened = await b.open(program, { serviceWorkers: 'block' });
  const { page } = opened;
  await page.evaluate(() => window.zelvoraProbe.start(1));
  await sleep(1000);
  const read = () => page.evaluate(() => [performance.now(), window.zelvoraProbe.ticks()]);
  const [t0, n0] = await read();
  await sleep(o.rateS * 1000);
  const [t1, n1] = await read();
  await b.close(opened);
  return { ticks: n1 - n0, rate: ((n1 - n0) * 1000) / (t1 - t0) };
}

export async function measureRate(b, o, say) {
  const runs = [];
  for (let i = 0; i < o.runs; ++i) {
    const bare = await rateRun(b, o, 'bare');
    const game = await rateRun(b, o, 'probe');
    say(`ticks/s at 1 ms, run ${i + 1}: ${f2(game.rate)} / ${f2(bare.rate)}`);
    runs.push({ bare, game });
  }
  const r = median(runs.map((x) => x.game.rate / x.bare.rate));
  return {
    data: runs,
    rows: [row(`ticks/s at 1 ms (${o.rateS} s)`, f2(median(runs.map((x) => x.game.rate))),
      f2(median(runs.map((x) => x.bare.rate))), (r * 100).toFixed(1) + ' %', '≥ 98 %', verdict(r >= 0.98))],
  };
}

// CPU at 500 ms over --cpu-s from 2 s after the clock started: the whole
// browser's (every process under it, /proc) and the page's main thread's
// (CDP Performance.getMetrics, TaskDuration), each a share of one core.
async function cpuRun(b, o, program) {
  const opened = await b.open(program, { serviceWorkers: 'block' });
  const { context, page } = opened;
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const task = async () => (await cdp.send('Performance.getMetrics')).metrics
    .find((m) => m.name === 'TaskDuration').value;
  await page.evaluate(() => window.zelvoraProbe.start(500));
  await sleep(2000);
  const w0 = process.hrtime.bigint();
  const c0 = b.cpuSeconds();
  const m0 = await task();
  await sleep(o.cpuS * 1000);
  const m1 = await task();
  const c1 = b.cpuSeconds();
  const wall = Number(process.hrtime.bigint() - w0) * 1e-9;
  const frames = await page.evaluate(() => window.__bench.frames.length);
  await b.close(opened);
  return { browser: (c1 - c0) / wall, main: (m1 - m0) / wall, frames };
}

export async function measureCpu(b, o, say) {
  const runs = [];
  for (let i = 0; i < o.runs; ++i) {
    const bare = await cpuRun(b, o, 'bare');
    const game = await cpuRun(b, o, 'probe');
    say(`CPU at 500 ms, run ${i + 1}: browser ${pct(game.browser)} / ${pct(bare.browser)}, ` +
      `main thread ${pct(game.main)} / ${pct(bare.main)}; frames ${game.frames} / ${bare.frames}`);
    runs.push({ bare, game });
  }
  const rows = [];
  for (const [k, label] of [['browser', 'whole browser'], ['main', "page's main thread"]]) {
    const diff = median(runs.map((x) => x.game[k] - x.bare[k]));
    rows.push(row(`CPU at 500 ms (${o.cpuS} s), ${label}`, pct(median(runs.map((x) => x.game[k]))),
      pct(median(runs.map((x) => x.bare[k]))), (diff >= 0 ? '+' : '') + pct(diff)));
  }
  return { data: runs, rows };
}

// The program's WebAssembly memory (its buffer's byteLength, which only
// grows) over a soak of --soak-s: the game's probe started at 1 ms (the
// busiest clock, a lost game restarted at once) with a Left or Right every
// 100 ms, sampled each second; bare the same. The memory is "flat" when it
// did not grow after the first tenth of the soak (at least 5 s), so that
// the program's start and its first game may settle what they need.
async function memoryRun(b, o, program) {
  const opened = await b.open(program, { serviceWorkers: 'block' });
  const { page } = opened;
  const bytes = () => page.evaluate(() => window.__bench.memory ? window.__bench.memory.buffer.byteLength : null);
  const atStart = await bytes();
  if (atStart === null) throw new Error(`${program}/: no WebAssembly.Memory seen`);
  await page.evaluate(() => window.zelvoraProbe.start(1));
  const samples = [];
  const settle = Math.max(5, o.soakS / 10);
  const t0 = Date.now();
  let k = 0;
  while (Date.now() - t0 < o.soakS * 1000) {
    const key = k++ % 2 ? 'ArrowRight' : 'ArrowLeft';
    await page.keyboard.down(key);
    await page.keyboard.up(key);
    await sleep(100);
    if (samples.length === 0 || Date.now() - t0 >= samples.length * 1000)
      samples.push({ s: (Date.now() - t0) / 1000, bytes: await bytes() });
  }
  const ticks = await page.evaluate(() => window.zelvoraProbe.ticks());
  await b.close(opened);
  const settled = samples.filter((x) => x.s <= settle).at(-1).bytes;
  const end = samples.at(-1).bytes;
  return { atStart, settled, end, grew: end - settled, ticks, keys: k, samples };
}

const MiB = (n) => (n / 2 ** 20).toFixed(2) + ' MiB';

export async function measureMemory(b, o, say) {
  const bare = await memoryRun(b, o, 'bare');
  const game = await memoryRun(b, o, 'probe');
  say(`WebAssembly memory over ${o.soakS} s, game / bare: at the start ${MiB(game.atStart)} / ` +
    `${MiB(bare.atStart)}, settled ${MiB(game.settled)} / ${MiB(bare.settled)}, at the end ` +
    `${MiB(game.end)} / ${MiB(bare.end)}; ${game.ticks} / ${bare.ticks} ticks, ${game.keys} / ${bare.keys} keys`);
  const flat = (x) => (x.grew === 0 ? 'flat' : `grew ${MiB(x.grew)}`);
  return {
    data: { bare, game },
    rows: [row(`WebAssembly memory at the end of a ${o.soakS} s soak at 1 ms`,
      `${MiB(game.end)}, ${flat(game)}`, `${MiB(bare.end)}, ${flat(bare)}`,
      ratio(game.end / bare.end), '≤ 16 MiB, flat', verdict(game.end <= 16 * 2 ** 20 && game.grew === 0))],
  };
}
