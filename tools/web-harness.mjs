// What the browser tests (tests/web/) and the browser bench (bench/web/)
// share: the page's folder served to this machine alone, and Debian's
// Chromium started headless, listening on loopback only. Node's own modules
// only: each side brings its own Playwright.

import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

// Serves Folder with tools/web-serve.py on 127.0.0.1 at a free port (or
// Port). Resolves to { url, stop, requests }: the address it serves, ending
// in /, a function that stops it and resolves once it has ended, and the
// requests answered so far, each { method, path, status }, from its log.
export async function serve(folder, port = 0) {
  const child = spawn('python3', [path.join(root, 'tools/web-serve.py'), folder, String(port)], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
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
