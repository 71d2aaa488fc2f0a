// What the browser tests (tests/web/) and the browser bench (bench/web/)
// share: the page's folder served to this machine alone, and Debian's
// browsers started listening on loopback only: Chromium headless, Firefox
// ESR and WebKitGTK's MiniBrowser (through WebKitWebDriver) on an Xvfb
// display of their own, windows as on a desktop (the MiniBrowser is a GTK
// program and needs one). Node's own modules only: each side brings its
// own driving library.

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

// Every process started here, stopped when this one ends without having
// stopped them (a test that threw past its own cleanup), so that no
// server, X server or driver outlives its test.
const started = new Set();
process.on('exit', () => {
  for (const child of started) if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
});
function tracked(child) {
  started.add(child);
  child.once('exit', () => started.delete(child));
  return child;
}

// Serves Folder with tools/web-serve.py on 127.0.0.1 at a free port (or
// Port). Resolves to { url, stop, requests }: the address it serves, ending
// in /, a function that stops it and resolves once it has ended, and the
// requests answered so far, each { method, path, status }, from its log.
export async function serve(folder, port = 0) {
  const child = tracked(spawn('python3', [path.join(root, 'tools/web-serve.py'), folder, String(port)], {
    stdio: ['ignore', 'pipe', 'pipe'],
  }));
  const requests = [];
  let log = '';
  child.stderr.on('data', (d) => {
    log += d;
    let nl;
    while ((nl = log.indexOf('\n')) >= 0) {
      const line = log.slice(0, nl);
      log = log.slice(nl + 1);
      const m = /"(\w+) (\S+) HTTP\/[\d.]+" (\d{3})/.exec(line);
      if (m) requests.push({ method: m[1], path: m[2], status: Number(m[3]) });
    }
  });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const nl = out.indexOf('\n');
      if (nl >= 0) resolve(out.slice(0, nl).trim());
    });
    child.on('exit', (code) => reject(new Error(`web-serve.py ended with ${code}: ${out}`)));
  });
  const stop = () =>
    new Promise((resolve) => {
      if (child.exitCode !== null || child.signalCode !== null) return resolve();
      child.once('exit', resolve);
      child.kill('SIGTERM');
    });
  return { url, stop, pid: child.pid, requests };
}

// Launch options for Playwright's chromium.launch() or launchServer():
// Debian's browser (ZELVORA_CHROMIUM to use another), headless, with
// nothing of its own reaching for the network, and (for launchServer) its
// control socket on loopback.
export function chromiumOptions() {
  return {
    executablePath: process.env.ZELVORA_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    chromiumSandbox: false,
    host: '127.0.0.1',
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  };
}

// Stops Child (a process started here) and resolves once it has ended.
function end(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve();
    child.once('exit', () => resolve());
    child.kill('SIGTERM');
  });
}

// An X server of its own for a browser that needs a display: Xvfb on the
// first free display number (Xvfb picks it and says which), with no TCP
// listener. Resolves to { display, stop }.
export async function xvfb() {
  const child = tracked(spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp', '-noreset'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  }));
  let err = '';
  child.stderr.on('data', (d) => (err += d));
  const number = await new Promise((resolve, reject) => {
    let out = '';
    child.stdio[3].on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve(out.trim());
    });
    child.on('error', (e) => reject(new Error(`Xvfb could not start: ${e.message} (install xvfb)`)));
    child.on('exit', (code) => reject(new Error(`Xvfb ended with ${code}: ${err.trim()}`)));
  });
  return { display: `:${number}`, pid: child.pid, stop: () => end(child) };
}

// Launch options for puppeteer-core's launch() with Firefox: Debian's
// Firefox ESR (ZELVORA_FIREFOX to use another) on Display, headful, driven
// over WebDriver BiDi on a loopback port of its choosing; the driving
// library's own preferences already point every service of the browser's
// at an address that does not exist, and these keep it from asking.
export function firefoxOptions(display) {
  return {
    browser: 'firefox',
    executablePath: process.env.ZELVORA_FIREFOX || '/usr/bin/firefox-esr',
    headless: false,
    env: { ...process.env, DISPLAY: display, MOZ_CRASHREPORTER_DISABLE: '1' },
    defaultViewport: null,
    protocolTimeout: 180_000,
    extraPrefsFirefox: {
      'app.update.enabled': false,
      'browser.aboutwelcome.enabled': false,
      'datareporting.policy.dataSubmissionEnabled': false,
      'network.captive-portal-service.enabled': false,
      'network.connectivity-service.enabled': false,
      'network.dns.disablePrefetch': true,
      'network.prefetch-next': false,
      'toolkit.telemetry.enabled': false,
    },
  };
}

// WebKitGTK's MiniBrowser, as Debian's libwebkit2gtk-4.1 installs it (for
// this machine's architecture), or ZELVORA_MINIBROWSER.
export function miniBrowser() {
  if (process.env.ZELVORA_MINIBROWSER) return process.env.ZELVORA_MINIBROWSER;
  const found = fs
    .readdirSync('/usr/lib', { withFileTypes: true })
    .filter((d) => d.isDirectory())
    .map((d) => path.join('/usr/lib', d.name, 'webkit2gtk-4.1/MiniBrowser'))
    .find((f) => fs.existsSync(f));
  if (!found) throw new Error('no MiniBrowser under /usr/lib/*/webkit2gtk-4.1: install webkit2gtk-driver');
  return found;
}

// A free TCP port on 127.0.0.1.
function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// Debian's WebKitWebDriver (W3C WebDriver) on 127.0.0.1, starting the
// MiniBrowser on Display for each session. Resolves to { url, stop,
// capabilities }: the driver's address, a function that stops it, and the
// capabilities of a new session with MiniBrowser.
export async function webkitDriver(display) {
  const port = await freePort();
  // A new session replaces one whose browser is still closing: one page
  // at a time is driven, and WebKitWebDriver serves one session.
  const child = tracked(spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1', '--replace-on-new-session'], {
    env: { ...process.env, DISPLAY: display },
    stdio: ['ignore', 'ignore', 'pipe'],
  }));
  let err = '';
  child.stderr.on('data', (d) => (err = (err + d).slice(-4000)));
  const url = `http://127.0.0.1:${port}`;
  const gone = new Promise((_, reject) => {
    child.on('error', (e) => reject(new Error(`WebKitWebDriver could not start: ${e.message} (install webkit2gtk-driver)`)));
    child.on('exit', (code) => reject(new Error(`WebKitWebDriver ended with ${code}: ${err.trim()}`)));
  });
  gone.catch(() => {});
  for (let i = 0; ; i++) {
    const up = await Promise.race([
      fetch(`${url}/status`).then(
        (r) => r.ok,
        () => false,
      ),
      gone,
    ]);
    if (up) break;
    if (i > 200) throw new Error(`WebKitWebDriver does not answer on ${url}: ${err.trim()}`);
    await new Promise((r) => setTimeout(r, 50));
  }
  const binary = miniBrowser();
  return {
    url,
    pid: child.pid,
    stop: () => end(child),
    capabilities: () => ({
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': { binary, args: ['--automation'] },
    }),
  };
}
