// The page kept for offline play and for the home screen, in every
// engine: after one visit it loads and plays with its server gone, and a
// first visit offers no update; a new build is offered once and replaces
// the old one when the player takes it, never mixing the two; Chromium
// finds nothing that stops it installing the page; a hidden page pauses the
// game. Each test of the kept page serves a copy of the page of its own, so
// that it may stop the server or change the files.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, afterEach, before, beforeEach, describe, test } from 'node:test';
import { chromium } from 'playwright-core';
import { chromiumOptions } from '../../tools/web-harness.mjs';
import {
  ENGINES, GAME, Harness, LOAD_MS, Page, START, TEST_MS, chooseCommand, copyPage, leftmost, lowest, root, servePage,
  startGame, windowBeforeStart, windowWithField,
} from './driver.mjs';

const piece = (f) => f.piece.length >= 3;

// Makes the page in Dir a new build, as a changed page.js would: the
// build's own finishing step run on a changed copy of the page's sources.
// Its files are dated two seconds on, as a build put up later is: the
// server dates files to the second, and a copy rewritten within the second
// the browser fetched it in would be answered "not modified" (the browser
// then kept the old page as the new build's; one run in five here).
function rebuild(dir) {
  const sources = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvora-sources-'));
  fs.cpSync(path.join(root, 'dist/web'), sources, { recursive: true });
  fs.appendFileSync(path.join(sources, 'page.js'), '// a later build\n');
  const id = execFileSync('/usr/bin/python3', [path.join(root, 'tools/web-page.py'), sources, dir], { encoding: 'utf8' }).trim();
  fs.rmSync(sources, { recursive: true });
  const later = new Date(Date.now() + 2000);
  for (const file of fs.readdirSync(dir, { recursive: true })) fs.utimesSync(path.join(dir, file), later, later);
  return id;
}

// Waits until the page's service worker controls it and has kept every
// file of its build.
async function kept(p) {
  await p.waitFor(
    async () => {
      if (!navigator.serviceWorker.controller) return false;
      const names = await caches.keys();
      return names.some((n) => n === `zelvora-${document.body.dataset.build}`);
    },
    undefined,
    { timeout: LOAD_MS, what: 'the service worker did not take the page over' },
  );
}

// Long enough for a false offer of an update to show: the page decides
// within a moment of its worker's news.
const OFFER_MS = 3000;

for (const engine of ENGINES)
describe(`${engine}: the page kept on the device`, { timeout: TEST_MS * 10 }, () => {
  const harness = new Harness(engine);
  before(() => harness.start());
  after(() => harness.stop());
  let p, dir, server;
  beforeEach(() => {
    p = null;
    dir = null;
    server = null;
  });
  afterEach(async () => {
    await p?.close();
    await server?.stop();
    if (dir) fs.rmSync(dir, { recursive: true, force: true });
  });

  test('after one visit it loads and plays with the server gone, and a first visit offers no update', { timeout: TEST_MS }, async () => {
    dir = copyPage();
    server = await servePage(dir, engine);
    p = await Page.open(harness, 'offline', { serviceWorkers: 'allow' });
    await p.load(server.url);
    await kept(p);
    // The first worker took over a page of its own build: nothing to offer.
    await p.sleep(OFFER_MS);
    assert.ok(!(await p.visible('#update')), 'a first visit offers an update');
    await server.stop();
    // The server is gone: nothing answers on its port.
    await assert.rejects(fetch(server.url), 'the server still answers');
    server = null;
    await p.reload();
    await p.waitForState('running');
    await windowBeforeStart(p, 'offline');
    await chooseCommand(p, GAME, START, 'start');
    const started = await windowWithField(p, 'started', piece);
    const column = leftmost(started.field.piece);
    await p.press('ArrowLeft');
    await windowWithField(p, 'left', (f) => piece(f) && leftmost(f.piece) < column);
    assert.ok(!(await p.visible('#update')), 'the page offline offers an update');
    assert.deepEqual((await p.errorsSeen()).filter((e) => !/Failed to load resource|ERR_CONNECTION_REFUSED/.test(e)), []);
  });

  // WebKit's WebDriver session keeps no HTTP cache (a page's own request
  // with cache: 'no-cache' is answered 200, never 304 as in the others), so
  // there the worker's check with the host has no copy to revalidate.
  const noCache = engine === 'webkit' && 'no HTTP cache in WebKit\'s WebDriver session';
  test(`a first visit downloads the program once: the worker keeps the copy the page fetched${
    noCache ? ' (not in WebKit: its WebDriver session keeps no HTTP cache to check against)' : ''
  }`, { timeout: TEST_MS, skip: noCache }, async () => {
    dir = copyPage();
    server = await servePage(dir, engine);
    p = await Page.open(harness, 'one-download', { serviceWorkers: 'allow' });
    await p.load(server.url);
    await kept(p);
    const wasm = server.requests.filter((r) => r.path === '/zelvora.wasm');
    assert.equal(wasm.filter((r) => r.status === 200).length, 1, `the program was sent more than once: ${JSON.stringify(wasm)}`);
    // What the worker kept is the whole program.
    const sizes = await p.evaluate(async () => {
      const cache = await caches.open(`zelvora-${document.body.dataset.build}`);
      const kept = await cache.match('zelvora.wasm');
      return { kept: (await kept.arrayBuffer()).byteLength, built: Number(document.body.dataset.wasmBytes) };
    });
    assert.ok(sizes.built > 0, 'the page names no program size');
    assert.equal(sizes.kept, sizes.built);
  });

  test('a new build is offered once, and taking it reloads into it', { timeout: TEST_MS }, async () => {
    dir = copyPage();
    server = await servePage(dir, engine);
    const port = Number(new URL(server.url).port);
    p = await Page.open(harness, 'update', { serviceWorkers: 'allow' });
    await p.load(server.url);
    await kept(p);
    const old = await p.evaluate(() => document.body.dataset.build);
    await server.stop();
    const fresh = rebuild(dir);
    assert.notEqual(fresh, old);
    server = await servePage(dir, engine, port);
    // Loaded again, the old build runs from the device; its worker finds
    // the new one and the page offers it.
    await p.reload();
    await p.waitForState('running');
    assert.equal(await p.evaluate(() => document.body.dataset.build), old);
    await p.waitVisible('#update', true, LOAD_MS);
    await p.navigation(() => p.clickOn('#update'));
    await p.waitForState('running');
    assert.equal(await p.evaluate(() => document.body.dataset.build), fresh);
    // Only the new build's files are kept, and they are the new files.
    await kept(p);
    assert.deepEqual(await p.evaluate(() => caches.keys()), [`zelvora-${fresh}`]);
    const script = await p.evaluate(async () => (await (await caches.open(`zelvora-${document.body.dataset.build}`)).match('page.js')).text());
    assert.match(script, /a later build/);
    await windowBeforeStart(p, 'new-build');
    // Taken, it is not offered again.
    await p.sleep(OFFER_MS);
    assert.ok(!(await p.visible('#update')), 'the build taken is offered again');
  });

  test(
    engine === 'chromium'
      ? 'Chromium finds nothing that stops it installing the page'
      : `installable (${engine}: no protocol here reports what would stop installing; Chromium's check stands for the manifest)`,
    { timeout: TEST_MS, skip: engine !== 'chromium' && `${engine} has no installability report` },
    async () => {
      // A profile of its own on disk: a page in a private window (the tests'
      // other contexts) can never be installed.
      dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvora-profile-'));
      const context = await chromium.launchPersistentContext(dir, { ...chromiumOptions(), viewport: { width: 800, height: 600 } });
      try {
        const page = context.pages()[0] ?? (await context.newPage());
        p = null;
        await page.goto(harness.url);
        await page.waitForFunction(() => document.body.dataset.state === 'running', null, { timeout: LOAD_MS });
        await page.waitForFunction(() => !!navigator.serviceWorker.controller, null, { timeout: LOAD_MS });
        const cdp = await context.newCDPSession(page);
        const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
        assert.deepEqual(installabilityErrors, []);
      } finally {
        await context.close();
      }
      const manifest = await (await fetch(new URL('manifest.webmanifest', harness.url))).json();
      for (const icon of manifest.icons) {
        const response = await fetch(new URL(icon.src, harness.url));
        assert.equal(response.status, 200, icon.src);
        const bytes = Buffer.from(await response.arrayBuffer());
        // A PNG of the size the manifest gives.
        assert.equal(bytes.readUInt32BE(16) + 'x' + bytes.readUInt32BE(20), icon.sizes);
      }
    },
  );
});

for (const engine of ENGINES)
describe(`${engine}: a hidden page (${Page.hiding(engine)})`, { timeout: TEST_MS * 10 }, () => {
  const harness = new Harness(engine);
  before(() => harness.start());
  after(() => harness.stop());
  let p;
  afterEach(async () => {
    await p?.close();
  });

  // Whether the game's clock runs, as the program tells the page.
  const clockRuns = () => p.evaluate(() => window.zelvoraModule.zelvoraClockRunning());

  // Hides the page for Ms; whether the clock ran while it was hidden.
  async function hideFor(ms) {
    await p.hide();
    const ran = await clockRuns();
    await p.sleep(ms);
    await p.show();
    return ran;
  }

  test('stops a running clock, says the game is paused, and Enter continues it; so does a pagehide (iOS)', { timeout: TEST_MS }, async () => {
    p = await Page.open(harness, 'hidden', { hideable: true });
    await startGame(p);
    assert.equal(await clockRuns(), true);
    assert.equal(await hideFor(2000), false, 'the clock ran while hidden');
    await p.waitVisible('#paused');
    const first = await windowWithField(p, 'shown-again', piece);
    // Longer than two ticks at the normal speed: still where it stopped.
    await p.sleep(1500);
    assert.deepEqual((await windowWithField(p, 'still', piece)).field.piece, first.field.piece, 'the clock runs');
    await p.press('Enter');
    await windowWithField(p, 'continued', (f) => piece(f) && lowest(f.piece) > lowest(first.field.piece));
    await p.waitVisible('#paused', false);
    // Leaving the page as older iPhones tell it: a pagehide event alone.
    await p.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: true })));
    await p.waitVisible('#paused');
    assert.equal(await clockRuns(), false, 'the clock runs after pagehide');
    const stopped = await windowWithField(p, 'pagehide', piece);
    await p.sleep(1500);
    assert.deepEqual((await windowWithField(p, 'pagehide-still', piece)).field.piece, stopped.field.piece, 'the piece moved after pagehide');
    assert.deepEqual(await p.errorsSeen(), []);
  });

  test('leaves a stopped clock stopped and says nothing', { timeout: TEST_MS }, async () => {
    p = await Page.open(harness, 'hidden-paused', { hideable: true });
    await startGame(p);
    await p.press('Enter');
    const paused = await windowWithField(p, 'paused', piece);
    assert.equal(await hideFor(1000), false);
    assert.ok(!(await p.visible('#paused')), 'the page says it paused a game it did not pause');
    assert.deepEqual((await windowWithField(p, 'shown', piece)).field.piece, paused.field.piece);
    // Enter continues it, once: the clock runs again.
    await p.press('Enter');
    await windowWithField(p, 'continued', (f) => piece(f) && lowest(f.piece) > lowest(paused.field.piece));
  });
});
