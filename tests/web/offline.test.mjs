// The page kept for offline play and for the home screen: after one visit
// it loads and plays with its server gone; a new build replaces the old one
// when the player takes the update, never mixing the two; Chromium finds
// nothing that stops it installing the page; a hidden page pauses the
// game. Each test serves a copy of the page of its own, so that it may stop
// the server or change the files.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, afterEach, before, beforeEach, describe, test } from 'node:test';
import { chromium } from 'playwright-core';
import { chromiumOptions, serve } from '../../tools/web-harness.mjs';
import {
  GAME, Harness, LOAD_MS, Page, START, TEST_MS, WAIT_MS, chooseCommand, copyPage, leftmost, lowest, root, startGame,
  windowBeforeStart, windowWithField,
} from './driver.mjs';

const harness = new Harness();
before(() => harness.start());
after(() => harness.stop());

const piece = (f) => f.piece.length >= 3;

// Makes the page in Dir a new build, as a changed page.js would: the
// build's own finishing step run on a changed copy of the page's sources.
function rebuild(dir) {
  const sources = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvora-sources-'));
  fs.cpSync(path.join(root, 'dist/web'), sources, { recursive: true });
  fs.appendFileSync(path.join(sources, 'page.js'), '// a later build\n');
  const id = execFileSync('/usr/bin/python3', [path.join(root, 'tools/web-page.py'), sources, dir], { encoding: 'utf8' }).trim();
  fs.rmSync(sources, { recursive: true });
  return id;
}

// Waits until the page's service worker controls it and has kept every
// file of its build. (Polled from here: waitForFunction takes the promise
// an async check returns for a truthy answer.)
async function kept(p) {
  const end = Date.now() + LOAD_MS;
  for (;;) {
    const done = await p.page.evaluate(async () => {
      if (!navigator.serviceWorker.controller) return false;
      const names = await caches.keys();
      return names.some((n) => n === `zelvora-${document.body.dataset.build}`);
    });
    if (done) return;
    assert.ok(Date.now() < end, 'the service worker did not take the page over');
    await p.page.waitForTimeout(200);
  }
}

describe('the page kept on the device', { timeout: TEST_MS * 10 }, () => {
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

  test('after one visit it loads and plays with the server gone', { timeout: TEST_MS }, async () => {
    dir = copyPage();
    server = await serve(dir);
    p = await Page.open(harness, 'offline', { serviceWorkers: 'allow' });
    await p.load(server.url);
    await kept(p);
    await server.stop();
    // The server is gone: nothing answers on its port.
    await assert.rejects(fetch(server.url), 'the server still answers');
    await p.page.reload();
    await p.waitForState('running');
    const win = await windowBeforeStart(p, 'offline');
    await chooseCommand(p, win, GAME, START, 'start');
    const started = await windowWithField(p, 'started', piece);
    const column = leftmost(started.field.piece);
    await p.press('ArrowLeft');
    await windowWithField(p, 'left', (f) => piece(f) && leftmost(f.piece) < column);
    assert.deepEqual(p.errors.filter((e) => !/Failed to load resource|ERR_CONNECTION_REFUSED/.test(e)), []);
  });

  test('a first visit downloads the program once: the worker keeps the copy the page fetched', { timeout: TEST_MS }, async () => {
    dir = copyPage();
    server = await serve(dir);
    p = await Page.open(harness, 'one-download', { serviceWorkers: 'allow' });
    await p.load(server.url);
    await kept(p);
    const wasm = server.requests.filter((r) => r.path === '/zelvora.wasm');
    assert.equal(wasm.filter((r) => r.status === 200).length, 1, `the program was sent more than once: ${JSON.stringify(wasm)}`);
    // What the worker kept is the whole program.
    const sizes = await p.page.evaluate(async () => {
      const cache = await caches.open(`zelvora-${document.body.dataset.build}`);
      const kept = await cache.match('zelvora.wasm');
      return { kept: (await kept.arrayBuffer()).byteLength, built: Number(document.body.dataset.wasmBytes) };
    });
    assert.ok(sizes.built > 0, 'the page names no program size');
    assert.equal(sizes.kept, sizes.built);
  });

  test('a new build replaces the old one when the player takes it', { timeout: TEST_MS }, async () => {
    dir = copyPage();
    server = await serve(dir);
    const port = new URL(server.url).port;
    p = await Page.open(harness, 'update', { serviceWorkers: 'allow' });
    await p.load(server.url);
    await kept(p);
    const old = await p.page.evaluate(() => document.body.dataset.build);
    await server.stop();
    const fresh = rebuild(dir);
    assert.notEqual(fresh, old);
    server = await serve(dir, port);
    // Loaded again, the old build runs from the device; its worker finds
    // the new one and the page offers it.
    await p.page.reload();
    await p.waitForState('running');
    assert.equal(await p.page.evaluate(() => document.body.dataset.build), old);
    await p.page.locator('#update').waitFor({ state: 'visible', timeout: LOAD_MS });
    await Promise.all([p.page.waitForNavigation({ timeout: LOAD_MS }), p.page.click('#update')]);
    await p.waitForState('running');
    assert.equal(await p.page.evaluate(() => document.body.dataset.build), fresh);
    // Only the new build's files are kept, and they are the new files.
    await kept(p);
    assert.deepEqual(await p.page.evaluate(() => caches.keys()), [`zelvora-${fresh}`]);
    const script = await p.page.evaluate(async () => (await (await caches.open(`zelvora-${document.body.dataset.build}`)).match('page.js')).text());
    assert.match(script, /a later build/);
    await windowBeforeStart(p, 'new-build');
  });

  test('Chromium finds nothing that stops it installing the page', { timeout: TEST_MS }, async () => {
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
  });
});

describe('a hidden page', { timeout: TEST_MS * 10 }, () => {
  let p;
  afterEach(async () => {
    await p?.close();
  });

  // Headless Chromium keeps every tab visible, whichever is in front and
  // however its window is set: the page is told it is hidden as a browser
  // tells it (document.visibilityState and a visibilitychange event), and
  // shown again after Ms.
  const visibility = () => {
    let hidden = false;
    Object.defineProperty(Document.prototype, 'visibilityState', { get: () => (hidden ? 'hidden' : 'visible') });
    Object.defineProperty(Document.prototype, 'hidden', { get: () => hidden });
    window.setHidden = (value) => {
      hidden = value;
      document.dispatchEvent(new Event('visibilitychange'));
    };
  };
  async function hideFor(page, ms) {
    await page.page.evaluate(() => window.setHidden(true));
    await page.page.waitForTimeout(ms);
    await page.page.evaluate(() => window.setHidden(false));
  }

  test('stops a running clock, says the game is paused, and Enter continues it', { timeout: TEST_MS }, async () => {
    p = await Page.open(harness, 'hidden', { initScript: visibility });
    const started = await startGame(p);
    await hideFor(p, 2000);
    await p.page.locator('#paused').waitFor({ state: 'visible', timeout: WAIT_MS });
    const first = await windowWithField(p, 'shown-again', piece);
    // Two seconds hidden at 500 ms a tick, and a second more: still where
    // it stopped, within a tick of where it was when hidden.
    assert.ok(lowest(first.field.piece) <= lowest(started.field.piece) + 2, 'the clock ran while hidden');
    await p.page.waitForTimeout(1500);
    assert.deepEqual((await windowWithField(p, 'still', piece)).field.piece, first.field.piece, 'the clock runs');
    await p.press('Enter');
    await windowWithField(p, 'continued', (f) => piece(f) && lowest(f.piece) > lowest(first.field.piece));
    await p.page.locator('#paused').waitFor({ state: 'hidden', timeout: WAIT_MS });
    assert.deepEqual(p.errors, []);
  });

  test('leaves a stopped clock stopped and says nothing', { timeout: TEST_MS }, async () => {
    p = await Page.open(harness, 'hidden-paused', { initScript: visibility });
    await startGame(p);
    await p.press('Enter');
    const paused = await windowWithField(p, 'paused', piece);
    await hideFor(p, 1000);
    assert.ok(await p.page.locator('#paused').isHidden(), 'the page says it paused a game it did not pause');
    assert.deepEqual((await windowWithField(p, 'shown', piece)).field.piece, paused.field.piece);
    // Enter continues it, once: the clock runs again.
    await p.press('Enter');
    await windowWithField(p, 'continued', (f) => piece(f) && lowest(f.piece) > lowest(paused.field.piece));
  });
});
