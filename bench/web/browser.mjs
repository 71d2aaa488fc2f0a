// The browser side of the bench: the pages' server and one Debian Chromium
// (both from tools/web-harness.mjs: the server on 127.0.0.1, the browser
// driven over a pipe, listening nowhere), a script in every page that
// records its frames and keys, fresh contexts with the network throttled
// on demand, and the CPU time of the browser's processes.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import { execFileSync } from 'node:child_process';
import { chromiumOptions, serve } from '../../tools/web-harness.mjs';

export const VIEWPORT = { width: 800, height: 600 };

// Connections of a phone, as the DevTools protocol emulates them
// (Network.emulateNetworkConditions): bits per second each way, the
// latency added to every request, and the goal for the first frame (ms).
export const NETWORKS = {
  '10 Mbit/s': { down: 10e6, up: 5e6, latency: 40, goal: 500 },
  '1.6 Mbit/s': { down: 1.6e6, up: 0.75e6, latency: 150, goal: 1500 },
};

// Runs in every page before its own scripts. The program draws with a 2D
// canvas, in the page's own tasks (a key's handler, a clock's callback or
// an animation frame): what it draws reaches the screen with the next frame
// the browser renders. So every draw on a canvas asks for the end of that
// frame: a callback of the next animation frame (or, for a draw made in
// one, the frame being made), which posts a message; the message comes in
// the first task after the frame's rendering, which is the frame's end as a
// page can see it. Recorded:
//   draws     when the program drew on its main window's picture (the
//             canvas inside div.image[data-name=Image1] of the form with
//             role=application), each call
//   frames    the end of each frame that followed a draw on any canvas, and
//   starts    the start of that frame's callback
//   keys, had the keydowns of Left and Right: their timeStamp and when the
//             page had them (its first listener)
//   compiled, instantiated  when the WebAssembly was first compiled and
//             instantiated; memory the program's WebAssembly.Memory
//   running   when <body data-state> became running
//   window    when the main window's element was first seen in #screen
//   picture   when its picture was first drawn (the game's only once a
//             game starts)
//   first     the first frame: the end of the first frame rendered once the
//             page runs, with the main window's element in #screen and
//             every canvas in it that has pixels drawn, the same test for
//             every program
function pageProbe() {
  const rec = {
    frames: [], starts: [], draws: [], keys: [], had: [],
    compiled: null, instantiated: null, memory: null,
    running: null, window: null, picture: null, first: null,
  };
  Object.defineProperty(window, '__bench', { value: rec });
  const findMemory = (where) => {
    if (rec.memory || !where || typeof where !== 'object') return;
    for (const v of Object.values(where))
      if (v instanceof WebAssembly.Memory) rec.memory = v;
  };
  const settled = (name, key) => {
    const inner = WebAssembly[name];
    if (typeof inner !== 'function') return;
    WebAssembly[name] = function (source, imports) {
      if (imports) findMemory(imports.env);
      return inner.apply(this, arguments).then((result) => {
        if (rec[key] === null) rec[key] = performance.now();
        const instance = result instanceof WebAssembly.Instance ? result : result.instance;
        if (instance) findMemory(instance.exports);
        return result;
      });
    };
  };
  settled('compileStreaming', 'compiled');
  settled('compile', 'compiled');
  settled('instantiate', 'instantiated');
  settled('instantiateStreaming', 'instantiated');

  // Whether an animation frame's callback runs now, when it began and the
  // frame's own time (the same for every callback of a frame).
  let inFrame = false, callback = 0, frame = -1;
  const raf = window.requestAnimationFrame;
  window.requestAnimationFrame = function (fn) {
    return raf.call(this, (t) => {
      const outer = inFrame;
      inFrame = true;
      callback = performance.now();
      frame = t;
      try {
        return fn(t);
      } finally {
        inFrame = outer;
      }
    });
  };
  // A frame's end: a message posted while the frame is made, which comes
  // once it is rendered. Its data: when the frame's callbacks began, and
  // whether it is the first frame's.
  const channel = new MessageChannel();
  channel.port1.onmessage = (e) => {
    const t = performance.now();
    const { start, first } = e.data;
    if (first) {
      if (rec.first === null) rec.first = t;
    } else if (rec.starts.at(-1) !== start) {
      rec.frames.push(t);
      rec.starts.push(start);
    }
  };
  // The end of the frame that will show what was just drawn: the frame
  // being made when the draw is made in one, else the next. A frame asked
  // for is asked for once, until its callbacks run: a draw after that
  // shows in the frame after it.
  let requested = false, postedFor = -1, firstPending = false;
  const frameEnd = () => {
    if (inFrame) {
      if (postedFor === frame) return;
      postedFor = frame;
      channel.port2.postMessage({ start: callback, first: false });
    } else if (!requested) {
      requested = true;
      raf.call(window, () => {
        requested = false;
        channel.port2.postMessage({ start: performance.now(), first: false });
      });
    }
  };
  // The main window's element, and whether every canvas in it that has
  // pixels has been drawn (a canvas of no size shows nothing yet: the
  // game's field before a game starts).
  const WINDOW = '#screen [role=application]';
  const PICTURE = WINDOW + ' [data-name=Image1] canvas';
  const drawn = new WeakSet();
  const shown = () => {
    const w = document.querySelector(WINDOW);
    if (!w) return false;
    if (rec.window === null) rec.window = performance.now();
    for (const c of w.querySelectorAll('canvas'))
      if (c.width > 0 && c.height > 0 && !drawn.has(c)) return false;
    return true;
  };
  // Once the page runs, every frame until the first is found: a frame
  // rendered with the window shown, asked for as it is made (the check
  // runs in its callbacks, and again after each draw made in them).
  const ready = () => {
    if (firstPending || rec.running === null || !shown()) return;
    firstPending = true;
    channel.port2.postMessage({ start: callback, first: true });
  };
  let watching = false;
  const watch = () => {
    if (watching || rec.running === null) return;
    watching = true;
    const each = () => {
      const outer = inFrame;
      inFrame = true;
      callback = performance.now();
      try {
        ready();
      } finally {
        inFrame = outer;
      }
      if (!firstPending) raf.call(window, each);
    };
    raf.call(window, each);
  };
  const pictures = new WeakMap();
  const isPicture = (canvas) => {
    let v = pictures.get(canvas);
    if (v === undefined || !v) {
      v = !!(canvas.isConnected && canvas.matches && canvas.matches(PICTURE));
      pictures.set(canvas, v);
    }
    return v;
  };
  const C = window.CanvasRenderingContext2D;
  if (C) {
    for (const name of ['putImageData', 'drawImage', 'fillRect', 'clearRect', 'strokeRect',
      'fillText', 'strokeText', 'fill', 'stroke']) {
      const inner = C.prototype[name];
      if (typeof inner !== 'function') continue;
      C.prototype[name] = function () {
        const r = inner.apply(this, arguments);
        drawn.add(this.canvas);
        if (isPicture(this.canvas)) {
          const t = performance.now();
          rec.draws.push(t);
          if (rec.picture === null) rec.picture = t;
        }
        if (inFrame && !firstPending) ready();
        frameEnd();
        return r;
      };
    }
  }
  window.addEventListener('keydown', (e) => {
    if (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;
    rec.keys.push(e.timeStamp);
    rec.had.push(performance.now());
  }, true);
  new MutationObserver(() => {
    if (rec.running === null && document.body && document.body.dataset.state === 'running')
      rec.running = performance.now();
    if (rec.window === null && document.querySelector(WINDOW)) rec.window = performance.now();
    watch();
  }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['data-state'] });
}

// /proc/PID/stat of every process: its parent and its CPU ticks (user and
// system).
function processes() {
  const all = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch {
      continue; // gone meanwhile
    }
    const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    all.set(Number(name), { ppid: Number(f[1]), ticks: Number(f[11]) + Number(f[12]) });
  }
  return all;
}

function childrenOf(pid, all = processes()) {
  return [...all].filter(([, p]) => p.ppid === pid).map(([child]) => child);
}

const HZ = Number(execFileSync('getconf', ['CLK_TCK']).toString()) || 100;

// Seconds of CPU that process PID and everything under it have used.
function treeCpuSeconds(pid) {
  const all = processes();
  let ticks = 0;
  const todo = [pid];
  while (todo.length) {
    const p = todo.pop();
    ticks += all.get(p)?.ticks || 0;
    todo.push(...childrenOf(p, all));
  }
  return ticks / HZ;
}

export class Browser {
  // Serves SITE and starts the browser. Call stop() when done.
  static async start(site) {
    const b = new Browser();
    b.server = await serve(site);
    // The browser is this process's child that was not there before.
    const before = new Set(childrenOf(process.pid));
    b.browser = await chromium.launch(chromiumOptions());
    const started = childrenOf(process.pid).filter((p) => !before.has(p));
    if (started.length !== 1) {
      await b.stop();
      throw new Error(`cannot tell the browser's process among ${started.join(', ')}`);
    }
    b.pid = started[0];
    return b;
  }

  async stop() {
    await this.browser?.close().catch(() => {});
    await this.server?.stop();
  }

  version() {
    return this.browser.version();
  }

  // Seconds of CPU the browser and every process under it have used.
  cpuSeconds() {
    return treeCpuSeconds(this.pid);
  }

  // Opens PROGRAM's page (its folder in the site) in a fresh context, so
  // that nothing comes from a cache, and waits for its first frame.
  //   network         one of NETWORKS, or none for the loopback's full speed;
  //                   with one, what came over the wire is kept too
  //   watchNetwork    keep what came over the wire without a network: the
  //                   DevTools protocol's network domain on, as with one
  //   serviceWorkers  'allow' (the page as shipped) or 'block'
  //   headers         extra request headers (an Accept-Encoding, say)
  // Resolves to { context, page, wire }: wire maps each address the page
  // fetched to its bytes over the wire (headers included) and its
  // Content-Encoding. The caller ends with close().
  async open(program, { network = null, watchNetwork = false, serviceWorkers = 'allow', headers = undefined } = {}) {
    const context = await this.browser.newContext({
      viewport: VIEWPORT, serviceWorkers, extraHTTPHeaders: headers,
    });
    await context.addInitScript(pageProbe);
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e.stack || e)));
    const wire = new Map();
    if (network || watchNetwork) {
      const cdp = await context.newCDPSession(page);
      const urls = new Map();
      cdp.on('Network.responseReceived', (e) => {
        const headers = Object.fromEntries(
          Object.entries(e.response.headers).map(([k, v]) => [k.toLowerCase(), v]));
        urls.set(e.requestId, { url: e.response.url, encoding: headers['content-encoding'] || '' });
      });
      cdp.on('Network.loadingFinished', (e) => {
        const r = urls.get(e.requestId);
        if (r) wire.set(r.url, { bytes: e.encodedDataLength, encoding: r.encoding });
      });
      await cdp.send('Network.enable');
      if (network) {
        await cdp.send('Network.emulateNetworkConditions', {
          offline: false,
          latency: network.latency,
          downloadThroughput: network.down / 8,
          uploadThroughput: network.up / 8,
        });
      }
    }
    await page.goto(this.server.url + program + '/', { waitUntil: 'commit' });
    try {
      await page.waitForFunction(() => window.__bench.first !== null, null,
        { timeout: 180000, polling: 50 });
    } catch (e) {
      const state = await page.evaluate(() => document.body && document.body.dataset.state)
        .catch(() => 'unknown');
      await context.close();
      throw new Error(`${program}/ did not show its window (state ${state}) ${errors.join('; ')}`);
    }
    return { context, page, wire, program };
  }

  // Closes what open() resolved to, after checking that the page still
  // runs its program: a page that failed after its first frame (its
  // program missing a function the page calls, say) measures nothing.
  async close({ context, page, program }) {
    const { state, detail } = await page.evaluate(() => ({
      state: document.body.dataset.state,
      detail: document.getElementById('detail')?.textContent,
    }));
    await context.close();
    if (state !== 'running')
      throw new Error(`${program}/ ended ${state} while measured${detail ? ': ' + detail : ''}`);
  }
}
