// Driving the page in a real browser as a player does: mouse clicks or
// finger taps on the game's menus (elements of the page, found by their
// roles and captions, clicked where they show), real key presses and the
// page's own touch controls, and what shows read back from screenshots
// (picture.mjs for the window and its menu bar, zelvora_field for the
// field, cell by cell against the tile sheet).
//
// Three engines, each Debian's own build, each driven by a library from
// npm over the protocol it speaks (tools/web-harness.mjs starts them):
//   chromium  headless Chromium, by Playwright (Chrome DevTools Protocol);
//   firefox   Firefox ESR on an Xvfb display, by puppeteer-core (WebDriver
//             BiDi, which Firefox speaks itself);
//   webkit    WebKitGTK's MiniBrowser on an Xvfb display, by
//             selenium-webdriver (W3C WebDriver, through WebKitWebDriver).
// One adapter, Page, drives each the same way: the tests call its methods
// (goto, evaluate, waitFor, screenshot, mouse, key...), and what only one
// engine can do (emulating a phone, touch, the DevTools Protocol) stays
// behind it, in ChromiumPage. A test an engine cannot run says so in its
// name. Every browser reaches the page through a gate (gate.mjs), which
// holds back, fails or adds to what the server sends, the same way for all.
//
// A screenshot is taken in the device's pixels. On a touch screen the page
// scales the game's window (the toolkit draws its canvases at the scale
// times the device's pixel ratio); view() reads such a screenshot back at
// the toolkit's own pixels,
// one sample from the middle of each, so that the same readers work on a
// desktop, a phone and a tablet.
//
// Where things are, if not the defaults:
//   ZELVORA_WEB_DIR   the page's folder       (build/web/zelvora)
//   ZELVORA_FIELD     the field reader        (build/dev/tests/zelvora_field)
//   ZELVORA_ENGINES   the engines to test     (chromium,firefox,webkit)
//   ZELVORA_CHROMIUM, ZELVORA_FIREFOX, ZELVORA_MINIBROWSER   the browsers
//   ZELVORA_SHOTS     where screenshots go    (build/web/shots)
// Every screenshot the tests read is kept there, named by engine, test and
// step.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';
import { Capabilities, Key, Origin, WebDriver } from 'selenium-webdriver';
import http from 'selenium-webdriver/http/index.js';
import { chromiumOptions, firefoxOptions, serve, webkitDriver, xvfb } from '../../tools/web-harness.mjs';
import { gate } from './gate.mjs';
import * as pic from './picture.mjs';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const webDir = process.env.ZELVORA_WEB_DIR || path.join(root, 'build/web/zelvora');
const fieldTool = process.env.ZELVORA_FIELD || path.join(root, 'build/dev/tests/zelvora_field');
const shotDir = process.env.ZELVORA_SHOTS || path.join(root, 'build/web/shots');

const ALL_ENGINES = ['chromium', 'firefox', 'webkit'];
// The engines to test, in this order.
export const ENGINES = (process.env.ZELVORA_ENGINES || ALL_ENGINES.join(','))
  .split(',')
  .map((e) => e.trim())
  .filter(Boolean);
for (const e of ENGINES) assert.ok(ALL_ENGINES.includes(e), `ZELVORA_ENGINES: no engine ${e} (${ALL_ENGINES})`);

// Loading some megabytes of WebAssembly into a software-rendered browser
// on a busy machine: every wait is generous, and ends as soon as what it
// waits for is there.
export const LOAD_MS = 120_000;
export const WAIT_MS = 30_000;
export const TEST_MS = 300_000;

// The window's layout, as the form lays it out: the picture panel (a
// 1-pixel sunken frame round the 255 x 360 image) and the 19-pixel status
// bar below the menu bar, 257 x 381 together; the field of 16 x 21 cells
// of 16 pixels once the game has started.
export const IMAGE = { width: 255, height: 360 };
export const CLIENT_WIDTH = 257;
export const STATUS_BAR = 19;

// The main window's menu bar items and their commands, by caption, as the
// form's layout (resources/UFormMain.ui) gives them; '-' a separator.
export const GAME = '游戏', SETTINGS = '设置', ABOUT = '关于', EXIT = '退出';
export const START = '开始', PAUSE = '暂停/继续';
export const FASTER = '速度加快100ms', NORMAL = '正常速度(500ms)', GRID = '网格(显示/关闭)';
export const MENUS = {
  [GAME]: [START, '-', '重新开始', PAUSE],
  [SETTINGS]: ['速度减慢100ms', FASTER, NORMAL, '-', GRID],
};

// The screens the page is tried on: a desktop browser with a mouse, a
// phone and a tablet with touch and no keyboard, each way up. Only
// Chromium emulates the phone and the tablet (a pixel ratio and touch);
// the other engines show the desktop.
export const SCREENS = {
  desktop: { viewport: { width: 800, height: 600 }, deviceScaleFactor: 1 },
  'desktop-window': { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1 },
  phone: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  'phone-landscape': { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  tablet: { viewport: { width: 820, height: 1180 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
  'tablet-landscape': { viewport: { width: 1180, height: 820 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
};

// A copy of the built page in a folder of its own, for a test that changes
// its files or stops its server.
export function copyPage() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvora-page-'));
  fs.cpSync(webDir, dir, { recursive: true });
  return dir;
}

// What the page says on its console, for an engine whose protocol here
// does not tell it (WebKit's WebDriver has no logs): kept by the page
// itself, from before its own scripts run, in its tab's session storage,
// so that it survives a reload. An unhandled rejection counts only if no
// handler prevented its default (the browser's own report of it), which is
// known once every handler has run.
const RECORDER = `(${function () {
  const KEY = 'zelvora-test-console';
  const keep = (type, text) => {
    try {
      const all = JSON.parse(sessionStorage.getItem(KEY) || '[]');
      all.push({ type, text });
      sessionStorage.setItem(KEY, JSON.stringify(all));
    } catch {
      // Storage refused: nothing to keep it in.
    }
  };
  const text = (args) => args.map((a) => (a && a.message) || String(a)).join(' ');
  for (const type of ['error', 'warn']) {
    const original = console[type];
    console[type] = function (...args) {
      keep(type, text(args));
      return original.apply(this, args);
    };
  }
  window.addEventListener('error', (e) => keep('pageerror', e.message || String(e.error)));
  window.addEventListener('unhandledrejection', (e) =>
    setTimeout(() => {
      if (!e.defaultPrevented) keep('pageerror', `unhandled rejection: ${(e.reason && e.reason.message) || e.reason}`);
    }, 0),
  );
}})();`;

// The page's folder served on 127.0.0.1 behind a gate (gate.mjs), on Port
// (0: a free one). Resolves to { url, gate, requests, stop }: the gate's
// address, the gate, the requests the server answered (web-harness.mjs's
// serve()) and a function that stops both.
export async function servePage(folder, engine, port = 0) {
  const server = await serve(folder);
  const g = await gate(server.url, { port, always: engine === 'webkit' ? [RECORDER] : [] });
  return {
    url: g.url,
    gate: g,
    requests: server.requests,
    stop: async () => {
      await g.stop();
      await server.stop();
    },
  };
}

// The page's server and one engine's browser, one of each for a group of
// tests.
export class Harness {
  constructor(engine = 'chromium') {
    this.engine = engine;
  }

  async start(folder = webDir) {
    assert.ok(fs.existsSync(path.join(folder, 'index.html')), `no page in ${folder}: run make web`);
    assert.ok(fs.existsSync(fieldTool), `no ${fieldTool}: build the target zelvora_field`);
    fs.mkdirSync(shotDir, { recursive: true });
    this.site = await servePage(folder, this.engine);
    this.url = this.site.url;
    this.gate = this.site.gate;
    if (this.engine === 'chromium') {
      this.browser = await chromium.launch(chromiumOptions());
    } else {
      this.x = await xvfb();
      if (this.engine === 'firefox') this.browser = await puppeteer.launch(firefoxOptions(this.x.display));
      else this.driver = await webkitDriver(this.x.display);
    }
    return this;
  }

  async stop() {
    await this.browser?.close();
    await this.driver?.stop();
    await this.x?.stop();
    await this.site?.stop();
  }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// One page in a fresh profile of its own (a context, or a browser of its
// own), with what it says on the console collected: messages of type error
// and uncaught exceptions. The engine's own page object drives it; the
// methods below are what every engine does alike.
export class Page {
  constructor(harness, name, screen) {
    this.harness = harness;
    this.engine = harness.engine;
    this.name = `${harness.engine}-${name}`;
    this.touch = !!SCREENS[screen].hasTouch;
    this.step = 0;
    // What the engine's protocol reported: errors as text, and every
    // message as { type, text }.
    this.errors = [];
    this.messages = [];
  }

  // Records what a driver's page (Playwright's or puppeteer's, which tell
  // the same events) reports on its console and of uncaught errors.
  listen(page) {
    page.on('console', (m) => {
      this.messages.push({ type: m.type(), text: m.text() });
      if (m.type() === 'error') this.errors.push(`console: ${m.text()}`);
    });
    page.on('pageerror', (e) => this.errors.push(`pageerror: ${e.message}`));
  }

  // A fresh page on Screen (a key of SCREENS; not desktop: Chromium only).
  // InitScript (a function) runs in the page's document before the page's
  // own scripts, on every load while this page is open. ServiceWorkers
  // 'block' keeps Chromium from installing the page's worker (a test that
  // wants the network's answers; the other engines install it). Hideable
  // readies a page that hide() and show() will hide and show.
  static async open(harness, name, { screen = 'desktop', initScript, serviceWorkers = 'block', hideable = false } = {}) {
    assert.ok(screen.startsWith('desktop') || harness.engine === 'chromium', `only Chromium emulates a ${screen}`);
    const kind = { chromium: ChromiumPage, firefox: FirefoxPage, webkit: WebKitPage }[harness.engine];
    const p = new kind(harness, name, screen);
    harness.gate.clear();
    if (initScript) harness.gate.inject(`(${initScript})();`);
    if (hideable && harness.engine === 'chromium') harness.gate.inject(`(${fakeVisibility})();`);
    await p.init({ screen, serviceWorkers });
    return p;
  }

  async close() {
    this.harness.gate.clear();
    await this.end();
  }

  // How this engine's page is hidden by hide(), for a test's name.
  static hiding(engine) {
    return {
      chromium: 'told it is hidden as a browser tells it, since headless Chromium never hides a tab',
      firefox: 'behind another tab',
      webkit: 'its window minimised',
    }[engine];
  }

  // Navigates to Url and resolves once it has loaded.
  async goto(url = this.harness.url) {
    await this.navigate(url);
  }

  // Starts navigating to Url; the promise it returns resolves once the
  // page has loaded, while the page can be asked meanwhile.
  goingTo(url = this.harness.url) {
    return this.navigate(url);
  }

  sleep(ms) {
    return sleep(ms);
  }

  // Polls Fn(Arg) in the page until it returns something truthy; that.
  // A page that is navigating meanwhile is asked again.
  async waitFor(fn, arg, { timeout = WAIT_MS, what = 'the page' } = {}) {
    const end = Date.now() + timeout;
    let last = null;
    for (;;) {
      try {
        const got = await this.evaluate(fn, arg);
        if (got) return got;
        last = null;
      } catch (e) {
        last = e;
      }
      if (Date.now() > end) assert.fail(`${what}: waited ${timeout} ms in vain${last ? ` (${last.message})` : ''}`);
      await sleep(100);
    }
  }

  // Does Action, which loads a new document into the page (a reload, a
  // button that reloads), and resolves once the new one is there.
  async navigation(action, timeout = LOAD_MS) {
    await this.evaluate(() => {
      window.zelvoraOldDocument = true;
    });
    await action();
    await this.waitFor(() => !window.zelvoraOldDocument && document.readyState !== 'loading', undefined, {
      timeout,
      what: 'no new document came',
    });
  }

  // ---------------------------------------------- elements, read and clicked

  // Whether the element Selector shows: it is there, has a box and is not
  // hidden by its style.
  visible(selector) {
    return this.evaluate((s) => {
      const e = document.querySelector(s);
      if (!e) return false;
      const r = e.getBoundingClientRect();
      return r.width > 0 && r.height > 0 && getComputedStyle(e).visibility === 'visible';
    }, selector);
  }

  async waitVisible(selector, want = true, timeout = WAIT_MS) {
    await this.waitFor(
      ({ s, want }) => {
        const e = document.querySelector(s);
        const r = e && e.getBoundingClientRect();
        const shows = !!e && r.width > 0 && r.height > 0 && getComputedStyle(e).visibility === 'visible';
        return shows === want;
      },
      { s: selector, want },
      { timeout, what: `${selector} did not ${want ? 'show' : 'go'}` },
    );
  }

  text(selector) {
    return this.evaluate((s) => document.querySelector(s)?.innerText ?? null, selector);
  }

  // The element's box in CSS pixels, as Playwright's boundingBox gives it.
  box(selector) {
    return this.evaluate((s) => {
      const e = document.querySelector(s);
      if (!e) return null;
      const r = Element.prototype.getBoundingClientRect.call(e);
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    }, selector);
  }

  // A click with the mouse in the middle of the element.
  async clickOn(selector) {
    const b = await this.box(selector);
    assert.ok(b && b.width > 0, `no ${selector} to click`);
    await this.mouseClick(b.x + b.width / 2, b.y + b.height / 2);
  }

  // What the page recorded itself in this tab so far (RECORDER, in WebKit;
  // a test's own script may record there too), each { type, text }.
  async recorded() {
    const all = await this.evaluate(() => JSON.parse(sessionStorage.getItem('zelvora-test-console') || '[]'));
    return all ?? [];
  }

  // Every error the page met so far: the protocol's reports, and for WebKit
  // the page's own record (RECORDER).
  async errorsSeen() {
    return [...this.errors];
  }

  async warnings() {
    return this.messages.filter((m) => m.type === 'warn' || m.type === 'warning').map((m) => m.text);
  }

  // ------------------------------------------------------- the page's game

  state() {
    return this.evaluate(() => document.body?.dataset.state);
  }

  async waitForState(want, timeout = LOAD_MS) {
    const end = Date.now() + timeout;
    for (;;) {
      const got = await this.state().catch(() => undefined);
      if (got === want) return;
      if (Date.now() > end) assert.fail(`the page did not reach state ${want}: ${await this.describe()}`);
      await sleep(100);
    }
  }

  // What the page shows and has said, for a failure's message.
  async describe() {
    const seen = await this.evaluate(() => ({
      state: document.body?.dataset.state,
      text: document.querySelector(`#${document.body?.dataset.state}`)?.innerText,
    })).catch((e) => ({ state: `unknown (${e.message})` }));
    const errors = await this.errorsSeen().catch(() => this.errors);
    return `${this.engine}: state ${seen.state}${seen.text ? ` saying ${JSON.stringify(seen.text)}` : ''}; errors: ${
      errors.join(' | ') || 'none'
    }`;
  }

  file(step) {
    return path.join(shotDir, `${this.name}-${String(++this.step).padStart(2, '0')}-${step}.png`);
  }

  // A screenshot of the whole viewport in device pixels, kept as
  // NAME-NN-STEP.png, and its pixels.
  async shot(step) {
    const file = this.file(step);
    const buffer = await this.screenshot();
    fs.writeFileSync(file, buffer);
    const img = PNG.sync.read(buffer);
    img.file = file;
    return img;
  }

  // Where the game's screen (#screen, which the toolkit puts its windows
  // in) is and how the page scales it: its box in CSS pixels as shown, the
  // scale the game's windows are shown at, the device's pixel ratio (a
  // screenshot's pixels to a CSS pixel) and the ratio the toolkit draws its
  // canvases at (the device's ratio times the scale).
  canvasBox() {
    return this.evaluate(() => {
      const r = Element.prototype.getBoundingClientRect.call(document.getElementById('screen'));
      const scale = Number(document.body.dataset.scale || 1);
      return {
        left: r.left,
        top: r.top,
        width: r.width,
        height: r.height,
        scale,
        ratio: window.devicePixelRatio,
        drawn: window.devicePixelRatio * scale,
      };
    });
  }

  // The canvas as the toolkit sees it: a screenshot sampled once in the
  // middle of each of the toolkit's pixels, kept as NAME-NN-STEP.png. Its
  // .box maps the picture's pixels back to the page's (toPage()).
  async view(step) {
    const box = await this.canvasBox();
    const dev = PNG.sync.read(await this.screenshot());
    const f = box.scale * box.ratio;
    const width = Math.floor(box.width / box.scale + 1e-6);
    const height = Math.floor(box.height / box.scale + 1e-6);
    const img = new PNG({ width, height });
    const x0 = box.left * box.ratio, y0 = box.top * box.ratio;
    for (let y = 0; y < height; y++) {
      const sy = Math.min(dev.height - 1, Math.floor(y0 + (y + 0.5) * f));
      for (let x = 0; x < width; x++) {
        const sx = Math.min(dev.width - 1, Math.floor(x0 + (x + 0.5) * f));
        dev.data.copy(img.data, (y * width + x) * 4, (sy * dev.width + sx) * 4, (sy * dev.width + sx) * 4 + 4);
      }
    }
    img.file = this.file(step);
    fs.writeFileSync(img.file, PNG.sync.write(img));
    img.box = box;
    return img;
  }

  // The page's point (CSS pixels) of the toolkit's pixel (x, y).
  static toPage(box, x, y) {
    return { x: box.left + (x + 0.5) * box.scale, y: box.top + (y + 0.5) * box.scale };
  }

  // Polls views until check(img) returns something truthy; that.
  async until(step, check, what, timeout = WAIT_MS) {
    const end = Date.now() + timeout;
    for (;;) {
      const img = await this.view(step);
      const got = await check(img);
      if (got) return got;
      // Older pictures of a wait that goes on are of no use.
      if (Date.now() > end) assert.fail(`${what} (last picture: ${img.file}; ${await this.describe()})`);
      fs.rmSync(img.file);
      this.step--;
    }
  }

  // Lets a few frames go by, so that what was asked for is painted.
  frames() {
    return this.evaluate(
      () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(r)))),
    );
  }

  // A click with the mouse, or on a touch screen a tap with a finger, at
  // the toolkit's pixel (x, y) of the picture img.
  async click(img, x, y) {
    const at = Page.toPage(img.box, x, y);
    await this.touchOrClick(at.x, at.y);
  }

  // A click with the mouse, or on a touch screen a tap, at the page's
  // point (x, y) in CSS pixels.
  async touchOrClick(x, y) {
    if (this.touch) await this.tap(x, y);
    else await this.mouseClick(x, y);
  }

  // Moves the mouse out of the way, so that nothing stays highlighted.
  async away() {
    if (!this.touch) await this.mouseMove(1, 1);
  }

  // Records every keydown that reaches the window, after the page's own
  // handlers have seen it.
  async logKeys() {
    await this.evaluate(() => {
      if (window.keyLog) return;
      window.keyLog = [];
      window.addEventListener('keydown', (e) =>
        window.keyLog.push({ key: e.key, prevented: e.defaultPrevented, repeat: e.repeat }),
      );
    });
  }

  async keyCount() {
    await this.logKeys();
    return this.evaluate(() => window.keyLog.length);
  }

  // Presses a key (a name as Playwright's: Enter, ArrowLeft, Space, a...)
  // and waits until its keydown has been handled and the result painted.
  async press(key) {
    const n = await this.keyCount();
    await this.key(key);
    await this.waitFor((n) => window.keyLog.length > n, n, { what: `${key} never reached the page` });
    await this.frames();
  }

  keyLog() {
    return this.evaluate(() => window.keyLog ?? []);
  }

  async load(url = this.harness.url) {
    await this.goto(url);
    await this.waitForState('running');
  }

  // Hides the page (another tab, a window minimised; as hiding() says) and
  // waits until it knows; show() brings it back.
  async hide() {
    await this.hideNow();
    await this.waitFor(() => document.visibilityState === 'hidden', undefined, { what: 'the page was not hidden' });
  }

  async show() {
    await this.showNow();
    await this.waitFor(() => document.visibilityState === 'visible', undefined, { what: 'the page was not shown' });
  }
}

// Headless Chromium keeps every tab visible, whichever is in front and
// however its window is set: such a page is told it is hidden as a browser
// tells it (document.visibilityState and a visibilitychange event).
function fakeVisibility() {
  let hidden = false;
  Object.defineProperty(Document.prototype, 'visibilityState', { get: () => (hidden ? 'hidden' : 'visible') });
  Object.defineProperty(Document.prototype, 'hidden', { get: () => hidden });
  window.zelvoraSetHidden = (value) => {
    hidden = value;
    document.dispatchEvent(new Event('visibilitychange'));
  };
}

// Chromium, by Playwright: a browser context for each page, with the
// screen emulated (a phone's pixel ratio and touch too). The Playwright
// page is .page, for what only Chromium can do (touch.test.mjs).
export class ChromiumPage extends Page {
  async init({ screen, serviceWorkers }) {
    this.context = await this.harness.browser.newContext({ ...SCREENS[screen], serviceWorkers });
    this.page = await this.context.newPage();
    this.listen(this.page);
  }

  end() {
    return this.context.close();
  }

  navigate(url) {
    return this.page.goto(url);
  }

  async reload() {
    await this.page.reload();
  }

  evaluate(fn, arg) {
    return this.page.evaluate(fn, arg);
  }

  screenshot() {
    return this.page.screenshot();
  }

  mouseClick(x, y) {
    return this.page.mouse.click(x, y);
  }

  mouseMove(x, y) {
    return this.page.mouse.move(x, y);
  }

  tap(x, y) {
    return this.page.touchscreen.tap(x, y);
  }

  key(name) {
    return this.page.keyboard.press(name);
  }

  hideNow() {
    return this.evaluate(() => window.zelvoraSetHidden(true));
  }

  showNow() {
    return this.evaluate(() => window.zelvoraSetHidden(false));
  }

  // The page's touch control for Key (its data-key), as a locator.
  control(key) {
    return this.page.locator(`.pad button[data-key="${key}"]`);
  }

  // Touches the control for Key with one finger for HoldMs, then lifts it;
  // waits until its keydown has reached the window and was painted.
  async touchControl(key, holdMs = 0) {
    const box = await this.control(key).boundingBox();
    assert.ok(box, `no control for ${key}`);
    const point = { x: box.x + box.width / 2, y: box.y + box.height / 2, id: 1 };
    const cdp = await this.cdp();
    const n = await this.keyCount();
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
    await this.page.waitForFunction((n) => window.keyLog.length > n, n, { timeout: WAIT_MS });
    if (holdMs) await this.page.waitForTimeout(holdMs);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await this.frames();
  }

  async cdp() {
    this.session ??= await this.context.newCDPSession(this.page);
    return this.session;
  }
}

// Firefox, by puppeteer-core over WebDriver BiDi: a browser context (a
// container of its own) for each page.
export class FirefoxPage extends Page {
  async init({ screen }) {
    this.context = await this.harness.browser.createBrowserContext();
    this.page = await this.context.newPage();
    // The viewport alone (BiDi's browsingContext.setViewport): puppeteer's
    // setViewport also overrides the screen's orientation, a command that
    // Firefox ESR 140 (Debian 12 without its security updates) lacks.
    const { width, height } = SCREENS[screen].viewport;
    await this.page.mainFrame().browsingContext.setViewport({ viewport: { width, height }, devicePixelRatio: null });
    this.listen(this.page);
  }

  end() {
    return this.context.close();
  }

  async navigate(url) {
    await this.page.goto(url, { timeout: LOAD_MS });
  }

  async reload() {
    await this.page.reload({ timeout: LOAD_MS });
  }

  evaluate(fn, arg) {
    return arg === undefined ? this.page.evaluate(fn) : this.page.evaluate(fn, arg);
  }

  async screenshot() {
    return Buffer.from(await this.page.screenshot());
  }

  mouseClick(x, y) {
    return this.page.mouse.click(x, y);
  }

  mouseMove(x, y) {
    return this.page.mouse.move(x, y);
  }

  key(name) {
    return this.page.keyboard.press(name === 'Space' ? ' ' : name);
  }

  async hideNow() {
    this.other = await this.context.newPage();
  }

  async showNow() {
    await this.page.bringToFront();
    await this.other?.close();
    this.other = null;
  }
}

// WebDriver's names of the keys the tests press.
const WEBDRIVER_KEYS = {
  Enter: Key.ENTER,
  Escape: Key.ESCAPE,
  Space: ' ',
  Tab: Key.TAB,
  ArrowLeft: Key.ARROW_LEFT,
  ArrowRight: Key.ARROW_RIGHT,
  ArrowUp: Key.ARROW_UP,
  ArrowDown: Key.ARROW_DOWN,
};

// WebKit, by selenium-webdriver over W3C WebDriver: a session of its own
// (a MiniBrowser of its own) for each page, its window sized so that the
// viewport is the screen's. WebDriver sets no pixel ratio and no touch,
// and tells nothing of the console: the page keeps its own record.
export class WebKitPage extends Page {
  async init({ screen }) {
    const driver = this.harness.driver;
    this.driver = await WebDriver.createSession(
      new http.Executor(new http.HttpClient(driver.url)),
      new Capabilities({ ...driver.capabilities(), pageLoadStrategy: 'none' }),
    );
    // The window's rectangle is the viewport and the browser's own bar: the
    // window is sized, the bar measured, and sized again until the
    // viewport is the screen's. A new size reaches the page a moment after
    // the driver has answered, and a window not yet shown may keep its own.
    const want = SCREENS[screen].viewport;
    const win = this.driver.manage().window();
    const viewport = () => this.evaluate(() => [window.innerWidth, window.innerHeight, window.outerWidth, window.outerHeight]);
    const fits = (v) => v[0] === want.width && v[1] === want.height;
    let rect = { x: 0, y: 0, width: want.width, height: want.height };
    let got;
    for (let attempt = 0; attempt < 6; attempt++) {
      await win.setRect(rect);
      for (let i = 0; i < 20; i++) {
        got = await viewport();
        if (fits(got) || (got[2] === rect.width && got[3] === rect.height)) break;
        await sleep(100);
      }
      if (fits(got)) break;
      rect = { x: 0, y: 0, width: want.width + got[2] - got[0], height: want.height + got[3] - got[1] };
    }
    this.rect = rect;
    assert.deepEqual(got.slice(0, 2), [want.width, want.height], 'the MiniBrowser window does not give the viewport asked for');
  }

  async end() {
    await this.driver.quit();
  }

  // The session waits for no page to load (WebKit's driver would hold
  // every command meanwhile, a script's too, while the tests want to ask
  // the page as it loads): each navigation here waits for the new
  // document's load itself.
  async loaded(url, go) {
    await this.evaluate(() => {
      window.zelvoraOldDocument = true;
    });
    await go();
    return this.waitFor(() => !window.zelvoraOldDocument && document.readyState === 'complete', undefined, {
      timeout: LOAD_MS,
      what: `${url} did not load`,
    });
  }

  async navigate(url) {
    await this.loaded(url, () => this.driver.get(url));
  }

  goingTo(url = this.harness.url) {
    return this.loaded(url, () => this.driver.get(url));
  }

  async reload() {
    await this.loaded('the page', () => this.driver.navigate().refresh());
  }

  evaluate(fn, arg) {
    const script = `return (${fn}).apply(null, arguments);`;
    return arg === undefined ? this.driver.executeScript(script) : this.driver.executeScript(script, arg);
  }

  // WebKit's driver copies what was last painted: a page that changed just
  // before (a failure shown at once on load, in a window just sized) may
  // not have painted it yet. Two animation frames first, so that it has;
  // a page that paints no frames (a minimised window) waits half a second.
  async screenshot() {
    await this.driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
      setTimeout(done, 500);
      requestAnimationFrame(() => requestAnimationFrame(() => done()));`);
    return Buffer.from(await this.driver.takeScreenshot(), 'base64');
  }

  async mouseClick(x, y) {
    await this.driver
      .actions({ async: true })
      .move({ x: Math.floor(x), y: Math.floor(y), origin: Origin.VIEWPORT, duration: 0 })
      .press()
      .release()
      .perform();
  }

  async mouseMove(x, y) {
    await this.driver
      .actions({ async: true })
      .move({ x: Math.floor(x), y: Math.floor(y), origin: Origin.VIEWPORT, duration: 0 })
      .perform();
  }

  async key(name) {
    const k = WEBDRIVER_KEYS[name] ?? name;
    await this.driver.actions({ async: true }).keyDown(k).keyUp(k).perform();
  }

  async errorsSeen() {
    const all = await this.recorded();
    return all.filter((m) => m.type !== 'warn').map((m) => `${m.type === 'error' ? 'console' : m.type}: ${m.text}`);
  }

  async warnings() {
    return (await this.recorded()).filter((m) => m.type === 'warn').map((m) => m.text);
  }

  async hideNow() {
    await this.driver.manage().window().minimize();
  }

  async showNow() {
    await this.driver.manage().window().setRect(this.rect);
  }
}

// ------------------------------------------------------------ the field

// What zelvora_field reads in a picture.
export function readField(img) {
  const run = spawnSync(fieldTool, [img.file], { encoding: 'utf8' });
  assert.equal(run.status, 0, `zelvora_field: ${run.stderr}`);
  return JSON.parse(run.stdout);
}

// A piece's cells as a shape: moved to column and row 0, sorted.
export function shape(cells) {
  const c0 = Math.min(...cells.map((p) => p[0]));
  const r0 = Math.min(...cells.map((p) => p[1]));
  return cells
    .map(([c, r]) => `${c - c0},${r - r0}`)
    .sort()
    .join(' ');
}
export const leftmost = (cells) => Math.min(...cells.map((p) => p[0]));
export const lowest = (cells) => Math.max(...cells.map((p) => p[1]));
export const topRow = (cells) => Math.min(...cells.map((p) => p[1]));
export const SQUARE = shape([[0, 0], [1, 0], [0, 1], [1, 1]]);

// The play area's cells (inside the walls, below the ceiling) that do not
// show the piece.
export function background(field) {
  const piece = new Set(field.piece.map(([c, r]) => `${c},${r}`));
  const out = [];
  for (let r = 2; r <= 19; r++)
    for (let c = 1; c <= 14; c++) if (!piece.has(`${c},${r}`)) out.push(field.cells[r][c]);
  return out;
}

// ------------------------------------------------------ the game's window

// The window before Start: the empty picture panel, and the menu bar with
// its four items above it.
export async function windowBeforeStart(p, step) {
  return p.until(
    step,
    (img) => {
      const panel = pic.facePanel(img);
      if (!panel) return null;
      const bar = pic.menuBar(img, panel.left, panel.top);
      if (!bar || bar.items.length !== 4) return null;
      return { img, panel, bar };
    },
    'no window with an empty picture and a menu bar of four items at the canvas centre',
    LOAD_MS,
  );
}

// The field and the menu bar above it, once the game has started.
export async function windowWithField(p, step, check = () => true, timeout = WAIT_MS) {
  return p.until(
    step,
    (img) => {
      const field = readField(img);
      if (!field.origin) return null;
      const [x, y] = field.origin;
      const bar = pic.menuBar(img, x, y);
      if (!bar || bar.items.length !== 4 || !check(field)) return null;
      return { img, field, bar };
    },
    'no field with the menu bar above it',
    timeout,
  );
}

// In the page: where a player clicks the main window's menu item Caption,
// on its menu bar (Bar null) or in the menu bar item Bar's open menu.
// { x, y } the middle of its box, in CSS pixels, and for a menu what it
// shows (its commands' captions in order, '-' for a separator); or
// { why } while there is none to click there (not yet shown, not open,
// hidden, or under another element).
function menuPoint({ bar, caption }) {
  const label = (e) => e.textContent.replace(/\s+/g, ' ').trim();
  const form = document.querySelector('#screen .form[role="application"]');
  const menubar = form && form.querySelector('[role="menubar"]');
  if (!menubar) return { why: 'no main window with a menu bar in #screen' };
  const onBar = [...menubar.querySelectorAll('[role="menuitem"]')].filter((e) => !e.closest('[role="menu"]'));
  let items = onBar;
  let shows;
  if (bar !== null) {
    const owner = onBar.find((e) => label(e) === bar);
    if (!owner) return { why: `no ${bar} on the menu bar (${onBar.map(label).join(' ')})` };
    const menu = [...form.querySelectorAll('[role="menu"]')].find((m) => m.dataset.name === owner.dataset.name);
    if (!menu || menu.hidden) return { why: `the menu of ${bar} is not open` };
    items = [...menu.querySelectorAll('[role="menuitem"], [role="separator"]')];
    shows = items.map((e) => (e.getAttribute('role') === 'separator' ? '-' : label(e)));
  }
  const item = items.find((e) => e.getAttribute('role') === 'menuitem' && label(e) === caption);
  if (!item) return { why: `no ${caption} in ${bar ?? 'the menu bar'} (${(shows ?? items.map(label)).join(' ')})` };
  const r = item.getBoundingClientRect();
  if (!(r.width > 0 && r.height > 0) || getComputedStyle(item).visibility !== 'visible')
    return { why: `${caption} does not show` };
  const x = r.left + r.width / 2, y = r.top + r.height / 2;
  const hit = document.elementFromPoint(x, y);
  if (!hit || !item.contains(hit)) return { why: `${caption} lies under ${hit ? hit.outerHTML.slice(0, 120) : 'nothing'}` };
  return { x, y, shows };
}

// Waits until the main window's menu item Caption (on the bar, or in Bar's
// open menu) can be clicked; where.
async function menuTarget(p, bar, caption, step) {
  const end = Date.now() + WAIT_MS;
  for (;;) {
    const got = await p.evaluate(menuPoint, { bar, caption }).catch((e) => ({ why: e.message }));
    if (got.x !== undefined) return got;
    if (Date.now() > end) {
      const img = await p.view(`${step}-no-menu-item`);
      assert.fail(`${got.why} (last picture: ${img.file}; ${await p.describe()})`);
    }
    await sleep(100);
  }
}

// Clicks (or taps) menu bar item Menu, waits for its menu, which must show
// the commands the form gives it, and clicks (or taps) its command Command.
export async function chooseCommand(p, menu, command, step) {
  await p.view(`${step}-before-menu`);
  const item = await menuTarget(p, null, menu, step);
  await p.touchOrClick(item.x, item.y);
  const target = await menuTarget(p, menu, command, step);
  await p.view(`${step}-menu`);
  assert.deepEqual(target.shows, MENUS[menu], `the menu of ${menu} shows other commands`);
  await p.touchOrClick(target.x, target.y);
  await p.away();
  await p.frames();
}

// Clicks (or taps) a menu bar item that is a command of its own.
export async function clickBarItem(p, menu) {
  const item = await menuTarget(p, null, menu, 'bar');
  await p.touchOrClick(item.x, item.y);
  await p.away();
}

// Loads a page and starts a game from the menu; the window with the field.
export async function startGame(p) {
  await p.load();
  await windowBeforeStart(p, 'before-start');
  await chooseCommand(p, GAME, START, 'start');
  return windowWithField(p, 'started', (f) => f.piece.length >= 3);
}
