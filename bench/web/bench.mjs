// The browser bench: what a player of the page downloads and feels, the
// game against a bare page built by the same emscripten in the same build
// (bare.cpp: a 2D canvas redrawn on a key and on a clock, nothing of the
// game), in one run of one Debian Chromium, headless, with a fixed 800 x 600
// viewport, against a server on 127.0.0.1 (tools/web-serve.py, which serves
// the build's Brotli or gzip copy of a file to a browser that takes it).
// `make bench-web` runs it:
//
//   node bench/web/bench.mjs [BUILD] [--runs N] [--presses N] [--loads N]
//                            [--first-loads N] [--rate-s S] [--cpu-s S]
//                            [--soak-s S] [--only WHAT,...]
//
// BUILD is the web-bench preset's folder (build/web-bench); its pages are in
// bench/web/site (CMakeLists.txt). WHAT is any of the figures below
// (default all), taken in this order:
//   size     the bytes of everything the page's folder serves, with Brotli
//            and with gzip, split into the game's code, its glue, its fonts
//            and the page (download.mjs)
//   startup  navigation to the first frame on the loopback, --loads of each
//            page (default 7), then the same with DevTools' network domain
//            on
//   first    the same on a phone's connection, 10 Mbit/s and 1.6 Mbit/s,
//            served with Brotli and with gzip, --first-loads of each
//            (default 3)
//   keys     key to screen at 500 ms and at 1 ms, --presses (default 250)
//   rate     the clock's ticks per second at 1 ms over --rate-s (10)
//   cpu      CPU at 500 ms over --cpu-s (30)
//   memory   the WebAssembly memory over a soak of --soak-s (60; 600 for
//            the ten-minute soak)
// (measures.mjs says how each is taken.) The clock-side figures run --runs
// times (default 3), bare then game each time, and the verdict is on the
// median of the runs' ratios; they come from the game's probe build
// (probe.cpp): the real window and board with a counter on the clock.
//
// Prints each figure's progress on standard error, then the load average
// and the table on standard output, and writes every raw figure to
// BUILD/bench-web.json.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Browser } from './browser.mjs';
import { measureDownload, reportDownload } from './download.mjs';
import {
  measureCpu, measureFirstFrame, measureKeys, measureMemory, measureRate, measureStartup,
} from './measures.mjs';
import { f2, printTable } from './stats.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

const IN_BROWSER = {
  startup: measureStartup, first: measureFirstFrame, keys: measureKeys,
  rate: measureRate, cpu: measureCpu, memory: measureMemory,
};
const FIGURES = ['size', ...Object.keys(IN_BROWSER)];

function usage(why) {
  console.error(`bench.mjs: ${why}\nusage: node bench/web/bench.mjs [BUILD] ` +
    '[--runs N] [--presses N] [--loads N] [--first-loads N] [--rate-s S] [--cpu-s S] [--soak-s S] ' +
    `[--only ${FIGURES.join(',')}]`);
  process.exit(2);
}

function parseArgs(argv) {
  const o = {
    build: path.join(root, 'build/web-bench'), runs: 3, presses: 250,
    loads: 7, firstLoads: 3, rateS: 10, cpuS: 30, soakS: 60, only: new Set(FIGURES),
  };
  const counts = {
    '--runs': 'runs', '--presses': 'presses', '--loads': 'loads',
    '--first-loads': 'firstLoads', '--rate-s': 'rateS', '--cpu-s': 'cpuS', '--soak-s': 'soakS',
  };
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    const next = () => {
      if (i + 1 >= argv.length) usage(`${a} needs a value`);
      return argv[++i];
    };
    if (a in counts) {
      const n = Number(next());
      if (!Number.isInteger(n) || n < 1) usage(`${a} needs a whole number above 0`);
      o[counts[a]] = n;
    } else if (a === '--only') {
      o.only = new Set(next().split(','));
      for (const w of o.only) if (!FIGURES.includes(w)) usage(`--only: unknown figure ${w}`);
    } else if (a.startsWith('-')) usage(`unknown option ${a}`);
    else o.build = path.resolve(a);
  }
  return o;
}

async function main() {
  const o = parseArgs(process.argv.slice(2));
  const site = path.join(o.build, 'bench/web/site');
  for (const program of ['zelvora', 'probe', 'bare'])
    for (const f of ['index.html', 'zelvora.wasm', 'zelvora.wasm.br', 'zelvora.wasm.gz'])
      if (!fs.existsSync(path.join(site, program, f))) {
        console.error(`bench.mjs: ${path.join(site, program, f)} is missing: ` +
          'build the web-bench preset first (make bench-web)');
        process.exit(1);
      }
  const say = (s) => process.stderr.write(s + '\n');
  const out = {
    when: new Date().toISOString(), loadBefore: os.loadavg(),
    options: { ...o, only: [...o.only] },
  };
  const rows = [];

  if (o.only.has('size')) {
    out.size = measureDownload(site);
    rows.push(...reportDownload(out.size, say));
  }

  const wanted = Object.keys(IN_BROWSER).filter((w) => o.only.has(w));
  if (wanted.length) {
    const b = await Browser.start(site);
    out.browser = b.version();
    try {
      for (const w of wanted) {
        const { data, rows: more } = await IN_BROWSER[w](b, o, say);
        out[w] = data;
        rows.push(...more);
      }
    } finally {
      await b.stop();
    }
  }

  out.loadAfter = os.loadavg();
  out.rows = rows;
  console.log(`\nIn the browser (${out.browser || 'no browser run'}), from ${out.when}; ` +
    `load average ${out.loadBefore.map(f2).join(' ')} before, ${out.loadAfter.map(f2).join(' ')} after ` +
    `(${os.cpus().length} cores). Each figure: the game's, the bare page's:`);
  printTable(rows);
  fs.writeFileSync(path.join(o.build, 'bench-web.json'), JSON.stringify(out, null, 1));
}

main().catch((e) => {
  console.error('bench.mjs:', e && e.stack ? e.stack : e);
  process.exit(1);
});
