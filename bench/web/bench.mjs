// The browser bench: what a player of the page downloads and feels, the
// game against bare Qt for WebAssembly built the same way (bare.cpp), in
// one run of one Debian Chromium, headless, with a fixed 800 x 600 viewport,
// against a server on 127.0.0.1 (tools/web-serve.py). `make bench` runs it
// after the desktop benches:
//
//   node bench/web/bench.mjs [BUILD] [--runs N] [--presses N] [--loads N]
//                            [--rate-s S] [--cpu-s S] [--only WHAT,...]
//
// BUILD is the web-bench preset's folder (build/web-bench). WHAT is any of
// size, startup, keys, rate, cpu (default all). Figures:
//   size     the bytes a player downloads, raw and gzip -9, split into the
//            page, the fonts (the subsets Web.cmake cuts), Qt (the bare
//            page's program less the same fonts) and the game's own code
//            (the rest)
//   startup  navigation to the end of the first animation frame that drew
//            (WebGL draw calls) after the page said running; --loads of
//            each (default 7), each in a fresh context (empty cache), after
//            one warm-up of each; the game's page as shipped (zelvora.html)
//   keys     key to screen: Left and Right alternately, 20 ... 80 ms apart
//            (uniformly random), --presses of each (default 250) with the
//            clock at 500 ms and at 1 ms; from the keydown's timeStamp to
//            the end of the first animation frame that drew after the
//            program had the key; the game's presses that moved no piece are
//            left out
//   rate     the clock's ticks per second at 1 ms over --rate-s (10)
//   cpu      CPU at 500 ms over --cpu-s (30): the whole browser's (every
//            process under it, /proc) and the page's main thread's
//            (TaskDuration)
// The clock-side figures run --runs times (default 3), bare then game each
// time; each run's ratio is the game's figure over bare's, and the verdict
// is on the median of the runs' ratios. The game's clock-side figures come
// from its probe build (probe.cpp): the real window and board with a
// counter on the clock.
import { chromium } from "playwright-core";
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");

// ------------------------------------------------------------ arguments

function parseArgs(argv) {
  const o = {
    build: path.join(root, "build/web-bench"), runs: 3, presses: 250,
    loads: 7, rateS: 10, cpuS: 30,
    only: new Set(["size", "startup", "keys", "rate", "cpu"]),
  };
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    const next = () => {
      if (i + 1 >= argv.length) usage(`${a} needs a value`);
      return argv[++i];
    };
    const count = () => {
      const n = Number(next());
      if (!Number.isInteger(n) || n < 1) usage(`${a} needs a whole number above 0`);
      return n;
    };
    if (a === "--runs") o.runs = count();
    else if (a === "--presses") o.presses = count();
    else if (a === "--loads") o.loads = count();
    else if (a === "--rate-s") o.rateS = count();
    else if (a === "--cpu-s") o.cpuS = count();
    else if (a === "--only") {
      o.only = new Set(next().split(","));
      for (const w of o.only)
        if (!["size", "startup", "keys", "rate", "cpu"].includes(w))
          usage(`--only: unknown figure ${w}`);
    } else if (a.startsWith("-")) usage(`unknown option ${a}`);
    else o.build = path.resolve(a);
  }
  return o;
}

function usage(why) {
  console.error(`bench.mjs: ${why}\nusage: node bench/web/bench.mjs [BUILD] ` +
    "[--runs N] [--presses N] [--loads N] [--rate-s S] [--cpu-s S] " +
    "[--only size,startup,keys,rate,cpu]");
  process.exit(2);
}

// ------------------------------------------------------------ statistics

function median(v) {
  if (!v.length) return NaN;
  const s = [...v].sort((a, b) => a - b);
  const n = s.length;
  return n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
}

// The nearest-rank percentile P (0 ... 100).
function percentile(v, p) {
  if (!v.length) return NaN;
  const s = [...v].sort((a, b) => a - b);
  const rank = Math.ceil((p / 100) * s.length);
  return s[Math.min(Math.max(rank, 1), s.length) - 1];
}

// A small seeded generator, so that each run presses at the same moments.
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ------------------------------------------------------------ size

function fileSizes(file) {
  const bytes = fs.readFileSync(file);
  return { raw: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
}

function sumSizes(files) {
  const s = { raw: 0, gzip: 0 };
  for (const f of files) {
    const one = fileSizes(f);
    s.raw += one.raw;
    s.gzip += one.gzip;
  }
  return s;
}

const minus = (a, b) => ({ raw: a.raw - b.raw, gzip: a.gzip - b.gzip });

// What each page downloads. Both programs carry the same three font
// subsets inside their .wasm (as Qt resources), so the fonts are counted
// from the subset files and taken out of the program they sit in.
function measureSizes(build, site) {
  const game = path.join(build, "zelvora");
  const page = sumSizes(["index.html", "page.js", "favicon.png"].map((f) => path.join(game, f)));
  const barePage = sumSizes(["bare.html", "page.js", "favicon.png"].map((f) => path.join(site, f)));
  const gameProgram = sumSizes(["zelvora.js", "zelvora.wasm"].map((f) => path.join(game, f)));
  const bareProgram = sumSizes(["bare.js", "bare.wasm"].map((f) => path.join(site, f)));
  const fontDir = path.join(build, "fonts");
  const fontFiles = fs.readdirSync(fontDir).filter((f) => f.endsWith(".ttf")).sort();
  const fonts = {};
  for (const f of fontFiles) fonts[f] = fileSizes(path.join(fontDir, f));
  const font = sumSizes(fontFiles.map((f) => path.join(fontDir, f)));
  const qt = minus(bareProgram, font);
  const code = minus(gameProgram, bareProgram);
  const total = { raw: page.raw + gameProgram.raw, gzip: page.gzip + gameProgram.gzip };
  const bare = { raw: barePage.raw + bareProgram.raw, gzip: barePage.gzip + bareProgram.gzip };
  return {
    page, font, qt, code, total, bare, fonts,
    files: {
      "zelvora.wasm": fileSizes(path.join(game, "zelvora.wasm")),
      "zelvora.js": fileSizes(path.join(game, "zelvora.js")),
      "bare.wasm": fileSizes(path.join(site, "bare.wasm")),
      "bare.js": fileSizes(path.join(site, "bare.js")),
    },
  };
}

// ------------------------------------------------------------ the browser

// Runs in every page before its own scripts: the end of each animation
// frame that drew (WebGL draw calls; the end is when the callback that drew
// has returned), the keydowns (their timeStamp and when the page had them),
// and when <body data-state> became running and the first frame that drew
// after it.
function pageProbe() {
  const rec = {
    frames: [], starts: [], draws: [], keys: [], had: [], handled: [],
    running: null, first: null,
  };
  Object.defineProperty(window, "__bench", { value: rec });
  let burst = 0;
  // When the animation frame callback running now began.
  let callback = 0;
  const raf = window.requestAnimationFrame;
  window.requestAnimationFrame = function (fn) {
    return raf.call(this, (t) => {
      callback = performance.now();
      return fn(t);
    });
  };
  const end = () => {
    const t = performance.now();
    rec.frames.push(t);
    rec.draws.push(burst);
    burst = 0;
    if (rec.running !== null && rec.first === null) rec.first = t;
  };
  for (const C of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    if (!C) continue;
    for (const name of ["drawArrays", "drawElements", "drawArraysInstanced",
      "drawElementsInstanced", "drawRangeElements"]) {
      const inner = C.prototype[name];
      if (typeof inner !== "function") continue;
      C.prototype[name] = function () {
        if (burst++ === 0) {
          rec.starts.push(callback);
          queueMicrotask(end);
        }
        return inner.apply(this, arguments);
      };
    }
  }
  window.addEventListener("keydown", (e) => {
    if (e.key !== "ArrowLeft" && e.key !== "ArrowRight") return;
    rec.keys.push(e.timeStamp);
    rec.had.push(performance.now());
  }, true);
  // After the program's own handler on the canvas.
  window.addEventListener("keydown", (e) => {
    if (e.key === "ArrowLeft" || e.key === "ArrowRight") rec.handled.push(performance.now());
  });
  new MutationObserver(() => {
    if (rec.running === null && document.body && document.body.dataset.state === "running")
      rec.running = performance.now();
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ["data-state"] });
}

// Seconds of CPU (user and system) that process PID and everything under
// it have used, from /proc.
function treeCpuSeconds(pid) {
  const children = new Map();
  const times = new Map();
  for (const name of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${name}/stat`, "utf8");
    } catch {
      continue;  // gone meanwhile
    }
    const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    const ppid = Number(f[1]);
    times.set(Number(name), Number(f[11]) + Number(f[12]));
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(Number(name));
  }
  const hz = Number(execFileSync("getconf", ["CLK_TCK"]).toString()) || 100;
  let ticks = 0;
  const todo = [pid];
  while (todo.length) {
    const p = todo.pop();
    ticks += times.get(p) || 0;
    todo.push(...(children.get(p) || []));
  }
  return ticks / hz;
}

class Bench {
  constructor(o, base, browser, pid) {
    this.o = o;
    this.base = base;
    this.browser = browser;
    this.pid = pid;
  }

  async context() {
    const context = await this.browser.newContext({ viewport: { width: 800, height: 600 } });
    await context.addInitScript(pageProbe);
    return context;
  }

  // Opens PROGRAM's page in a fresh context and waits for its first frame.
  async open(program) {
    const context = await this.context();
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e.stack || e)));
    await page.goto(this.base + program + ".html", { waitUntil: "commit" });
    try {
      await page.waitForFunction(() => window.__bench.first !== null, null,
        { timeout: 120000, polling: 50 });
    } catch (e) {
      const state = await page.evaluate(() => document.body && document.body.dataset.state);
      throw new Error(`${program}.html did not show its window (state ${state}) ${errors.join("; ")}`);
    }
    return { context, page };
  }

  async startup(program) {
    const { context, page } = await this.open(program);
    const r = await page.evaluate(() => ({ running: window.__bench.running, first: window.__bench.first }));
    await context.close();
    return r;
  }

  // One key-to-screen run of PROGRAM with its clock at PERIOD ms.
  async keys(program, period, seed) {
    const { context, page } = await this.open(program);
    await page.evaluate((p) => window.zelvoraProbe.start(p), period);
    await sleep(1000);
    const next = random(seed);
    for (let i = 0; i < this.o.presses; ++i) {
      const key = i % 2 ? "ArrowRight" : "ArrowLeft";
      await page.keyboard.down(key);
      await page.keyboard.up(key);
      await sleep(20 + 60 * next());
    }
    await sleep(500);
    const r = await page.evaluate(() => ({
      keys: window.__bench.keys, had: window.__bench.had,
      frames: window.__bench.frames, starts: window.__bench.starts,
      handled: window.__bench.handled,
      moved: window.zelvoraProbe.keys(),
    }));
    await context.close();
    const ms = [];
    // Where the time went: the browser's input (timeStamp to the page's
    // first listener), the program's handling of the key (to the page's
    // last listener), the wait for the animation frame (to the start of the
    // callback that drew) and that callback (to its end).
    const input = [], handle = [], wait = [], draw = [];
    let unmoved = 0, lost = 0;
    if (r.moved.length !== r.keys.length)
      throw new Error(`${program}: the page saw ${r.keys.length} keydowns, the program ${r.moved.length}`);
    let f = 0;
    for (let i = 0; i < r.keys.length; ++i) {
      if (r.moved[i] !== "1") {
        ++unmoved;
        continue;
      }
      while (f < r.frames.length && r.frames[f] <= r.had[i]) ++f;
      if (f === r.frames.length || r.frames[f] - r.keys[i] > 1000) ++lost;
      else {
        ms.push(r.frames[f] - r.keys[i]);
        input.push(r.had[i] - r.keys[i]);
        handle.push(r.handled[i] - r.had[i]);
        wait.push(r.starts[f] - r.handled[i]);
        draw.push(r.frames[f] - r.starts[f]);
      }
    }
    return {
      median: median(ms), p90: percentile(ms, 90), p99: percentile(ms, 99),
      seen: ms.length, unmoved, lost,
      legs: { input: median(input), handle: median(handle), wait: median(wait), draw: median(draw) },
    };
  }

  async rate(program) {
    const { context, page } = await this.open(program);
    await page.evaluate(() => window.zelvoraProbe.start(1));
    await sleep(1000);
    const read = () => page.evaluate(() => [performance.now(), window.zelvoraProbe.ticks()]);
    const [t0, n0] = await read();
    await sleep(this.o.rateS * 1000);
    const [t1, n1] = await read();
    await context.close();
    return { ticks: n1 - n0, rate: ((n1 - n0) * 1000) / (t1 - t0) };
  }

  async cpu(program) {
    const { context, page } = await this.open(program);
    const cdp = await context.newCDPSession(page);
    await cdp.send("Performance.enable");
    const task = async () => (await cdp.send("Performance.getMetrics")).metrics
      .find((m) => m.name === "TaskDuration").value;
    await page.evaluate(() => window.zelvoraProbe.start(500));
    await sleep(2000);
    const w0 = process.hrtime.bigint();
    const c0 = treeCpuSeconds(this.pid);
    const m0 = await task();
    await sleep(this.o.cpuS * 1000);
    const m1 = await task();
    const c1 = treeCpuSeconds(this.pid);
    const wall = Number(process.hrtime.bigint() - w0) * 1e-9;
    const frames = await page.evaluate(() => window.__bench.frames.length);
    await context.close();
    return { browser: (c1 - c0) / wall, main: (m1 - m0) / wall, frames };
  }
}

// ------------------------------------------------------------ reporting

const f2 = (x) => (Number.isFinite(x) ? x.toFixed(2) : "—");
const kb = (n) => (n / 1024).toFixed(1) + " KiB";
const pct = (x) => (x * 100).toFixed(3) + " %";

function verdict(ok) {
  return ok ? "met" : "NOT MET";
}

function printTable(rows) {
  const head = ["measure", "game", "bare", "game / bare", "goal", ""];
  const all = [head, ...rows];
  const width = head.map((_, i) => Math.max(...all.map((r) => String(r[i] ?? "").length)));
  const line = (r) => "| " + r.map((c, i) => String(c ?? "").padEnd(width[i])).join(" | ") + " |";
  console.log(line(head));
  console.log("|" + width.map((w) => "-".repeat(w + 2)).join("|") + "|");
  for (const r of rows) console.log(line(r));
}

// ------------------------------------------------------------ main

async function main() {
  const o = parseArgs(process.argv.slice(2));
  const site = path.join(o.build, "bench/web/site");
  for (const f of ["bare.html", "probe.html", "zelvora.html", "bare.wasm", "probe.wasm", "zelvora.wasm"])
    if (!fs.existsSync(path.join(site, f))) {
      console.error(`bench.mjs: ${path.join(site, f)} is missing: build the web-bench preset first (make bench)`);
      process.exit(1);
    }
  const out = { when: new Date().toISOString(), uptimeBefore: os.loadavg(), options: { ...o, only: [...o.only] } };
  const rows = [];

  if (o.only.has("size")) {
    const s = measureSizes(o.build, site);
    out.size = s;
    console.log("Download, raw / gzip -9:");
    for (const [name, v] of Object.entries({ page: s.page, fonts: s.font, Qt: s.qt, "game code": s.code, "game total": s.total, "bare total": s.bare }))
      console.log(`  ${name.padEnd(11)} ${kb(v.raw).padStart(12)} ${kb(v.gzip).padStart(12)}`);
    for (const [name, v] of Object.entries(s.fonts))
      console.log(`  ${name.padEnd(22)} ${kb(v.raw).padStart(12)} ${kb(v.gzip).padStart(12)}`);
    const ratio = s.total.gzip / s.bare.gzip;
    rows.push(["download, gzip -9", kb(s.total.gzip), kb(s.bare.gzip), f2(ratio) + " ×", "≤ 1.15 ×", verdict(ratio <= 1.15)]);
    rows.push(["download, raw", kb(s.total.raw), kb(s.bare.raw), f2(s.total.raw / s.bare.raw) + " ×", "—", ""]);
    const cjk = s.fonts["zelvora-cjk.ttf"];
    if (cjk) rows.push(["CJK subset, raw / gzip", `${kb(cjk.raw)} / ${kb(cjk.gzip)}`, "", "", "< 100 KB", verdict(cjk.raw < 100000)]);
  }

  const browserRuns = ["startup", "keys", "rate", "cpu"].some((w) => o.only.has(w));
  if (browserRuns) {
    const server = spawn("python3", [path.join(root, "tools/web-serve.py"), site, "0"],
      { stdio: ["ignore", "pipe", "ignore"] });
    const base = await new Promise((resolve, reject) => {
      let text = "";
      server.stdout.on("data", (d) => {
        text += d;
        const nl = text.indexOf("\n");
        if (nl >= 0) resolve(text.slice(0, nl).trim());
      });
      server.on("exit", (code) => reject(new Error(`web-serve.py ended (${code})`)));
    });
    const browserServer = await chromium.launchServer({
      executablePath: "/usr/bin/chromium",
      headless: true,
      chromiumSandbox: false,
      args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync"],
    });
    const browser = await chromium.connect(browserServer.wsEndpoint());
    out.browser = browser.version();
    const b = new Bench(o, base, browser, browserServer.process().pid);
    const say = (s) => process.stderr.write(s + "\n");
    try {
      if (o.only.has("startup")) {
        await b.startup("bare");
        await b.startup("zelvora");
        const bare = [], game = [];
        for (let i = 0; i < o.loads; ++i) {
          bare.push(await b.startup("bare"));
          game.push(await b.startup("zelvora"));
        }
        out.startup = { bare, game };
        const first = (v) => median(v.map((x) => x.first));
        const running = (v) => median(v.map((x) => x.running));
        say(`startup: running at ${f2(running(game))} / ${f2(running(bare))} ms, first frame ${f2(first(game))} / ${f2(first(bare))} ms`);
        const ratio = first(game) / first(bare);
        rows.push(["navigation to first frame", f2(first(game)) + " ms", f2(first(bare)) + " ms", f2(ratio) + " ×", "≤ 1.1 ×", verdict(ratio <= 1.1)]);
        rows.push(["  of which to running", f2(running(game)) + " ms", f2(running(bare)) + " ms", f2(running(game) / running(bare)) + " ×", "", ""]);
      }
      if (o.only.has("keys")) {
        out.keys = {};
        for (const period of [500, 1]) {
          const runs = [];
          for (let i = 0; i < o.runs; ++i) {
            const bare = await b.keys("bare", period, 1000 + i);
            const game = await b.keys("probe", period, 1000 + i);
            say(`keys at ${period} ms, run ${i + 1}: median ${f2(game.median)} / ${f2(bare.median)} ms, ` +
              `p90 ${f2(game.p90)} / ${f2(bare.p90)}, p99 ${f2(game.p99)} / ${f2(bare.p99)}; ` +
              `seen ${game.seen} / ${bare.seen}, unmoved ${game.unmoved}, lost ${game.lost} / ${bare.lost}; ` +
              `medians of input, handling, wait for the frame, frame ${f2(game.legs.input)} / ${f2(bare.legs.input)}, ` +
              `${f2(game.legs.handle)} / ${f2(bare.legs.handle)}, ` +
              `${f2(game.legs.wait)} / ${f2(bare.legs.wait)}, ${f2(game.legs.draw)} / ${f2(bare.legs.draw)} ms`);
            runs.push({ bare, game });
          }
          out.keys[period] = runs;
          for (const q of ["median", "p90", "p99"]) {
            const ratio = median(runs.map((r) => r.game[q] / r.bare[q]));
            const goal = period === 500 ? (q === "median" ? 1.1 : q === "p99" ? 1.25 : null) : null;
            rows.push([`key to screen at ${period} ms, ${q}`,
              f2(median(runs.map((r) => r.game[q]))) + " ms", f2(median(runs.map((r) => r.bare[q]))) + " ms",
              f2(ratio) + " ×", goal ? `≤ ${goal} ×` : "—", goal ? verdict(ratio <= goal) : ""]);
          }
        }
      }
      if (o.only.has("rate")) {
        const runs = [];
        for (let i = 0; i < o.runs; ++i) {
          const bare = await b.rate("bare");
          const game = await b.rate("probe");
          say(`ticks/s at 1 ms, run ${i + 1}: ${f2(game.rate)} / ${f2(bare.rate)}`);
          runs.push({ bare, game });
        }
        out.rate = runs;
        const ratio = median(runs.map((r) => r.game.rate / r.bare.rate));
        rows.push([`ticks/s at 1 ms (${o.rateS} s)`, f2(median(runs.map((r) => r.game.rate))),
          f2(median(runs.map((r) => r.bare.rate))), (ratio * 100).toFixed(1) + " %", "≥ 98 %", verdict(ratio >= 0.98)]);
      }
      if (o.only.has("cpu")) {
        const runs = [];
        for (let i = 0; i < o.runs; ++i) {
          const bare = await b.cpu("bare");
          const game = await b.cpu("probe");
          say(`CPU at 500 ms, run ${i + 1}: browser ${pct(game.browser)} / ${pct(bare.browser)}, ` +
            `main thread ${pct(game.main)} / ${pct(bare.main)}; frames ${game.frames} / ${bare.frames}`);
          runs.push({ bare, game });
        }
        out.cpu = runs;
        for (const [k, label] of [["browser", "whole browser"], ["main", "page's main thread"]]) {
          const diff = median(runs.map((r) => r.game[k] - r.bare[k]));
          rows.push([`CPU at 500 ms (${o.cpuS} s), ${label}`, pct(median(runs.map((r) => r.game[k]))),
            pct(median(runs.map((r) => r.bare[k]))), (diff >= 0 ? "+" : "") + pct(diff),
            k === "browser" ? "≤ bare + 0.1 %" : "—", k === "browser" ? verdict(diff <= 0.001) : ""]);
        }
      }
    } finally {
      await browser.close().catch(() => {});
      await browserServer.close().catch(() => {});
      server.kill("SIGTERM");
    }
  }

  out.uptimeAfter = os.loadavg();
  console.log(`\nIn the browser (${out.browser || "no browser run"}), load ${out.uptimeBefore.map(f2).join(" ")} before, ` +
    `${out.uptimeAfter.map(f2).join(" ")} after:`);
  printTable(rows);
  out.rows = rows;
  fs.writeFileSync(path.join(o.build, "bench-web.json"), JSON.stringify(out, null, 1));
}

main().catch((e) => {
  console.error("bench.mjs:", e && e.stack ? e.stack : e);
  process.exit(1);
});
