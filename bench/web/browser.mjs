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
// (Network.emulateNetworkConditions): bits per second each way and the
// latency added to every request.
export const NETWORKS = {
  '10 Mbit/s': { down: 10e6, up: 5e6, latency: 40 },
  '1.6 Mbit/s': { down: 1.6e6, up: 0.75e6, latency: 150 },
};

// Runs in every page before its own scripts: the end of each animation
// frame that drew (WebGL draw calls; the end is when the callback that drew
// has returned), the keydowns (their timeStamp and when the page had them),
// when the WebAssembly was first compiled and instantiated, and when <body
// data-state> became running and the first frame that drew after it.
function pageProbe() {
  const rec = {
    frames: [], starts: [], draws: [], keys: [], had: [], handled: [],
    compiled: null, instantiated: null, running: null, first: null,
  };
  Object.defineProperty(window, '__bench', { value: rec });
  const settled = (name, key) => {
    const inner = WebAssembly[name];
    if (typeof inner !== 'function') return;
    WebAssembly[name] = function () {
      return inner.apply(this, arguments).then((result) => {
        if (rec[key] === null) rec[key] = performance.now();
        return result;
      });
    };
  };
  settled('compileStreaming', 'compiled');
  settled('compile', 'compiled');
  settled('instantiate', 'instantiated');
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
    for (const name of ['drawArrays', 'drawElements', 'drawArraysInstanced',
      'drawElementsInstanced', 'drawRangeElements']) {
      const inner = C.prototype[name];
      if (typeof inner !== 'function') continue;
      C.prototype[name] = function () {
        if (burst++ === 0) {
          rec.starts.push(callback);
          queueMicrotask(end);
        }
        return inner.apply(this, arguments);
      };
    }
  }
  window.addEventListener('keydown', (e) => {
    if (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;
    rec.keys.push(e.timeStamp);
    rec.had.push(performance.now());
  }, true);
  // After the program's own handler on the canvas.
  window.addEventListener('keydown', (e) => {
    if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') rec.handled.push(performance.now());
  });
  new MutationObserver(() => {
    if (rec.running === null && document.body && document.body.dataset.state === 'running')
      rec.running = performance.now();
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-state'] });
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
