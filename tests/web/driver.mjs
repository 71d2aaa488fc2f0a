// Driving the page in a real Chromium as a player does: mouse clicks or
// finger taps on the menus Qt draws into the page's canvas, real key
// presses and the page's own touch controls, and what shows read back from
// screenshots (picture.mjs for the window and its menus, zelvora_field for
// the field, cell by cell against the tile sheet).
//
// A screenshot is taken in the device's pixels. On a touch screen the page
// scales the game's window (Qt draws at the scale times the device's pixel
// ratio); view() reads such a screenshot back at the toolkit's own pixels,
// one sample from the middle of each, so that the same readers work on a
// desktop, a phone and a tablet.
//
// Where things are, if not the defaults:
//   ZELVORA_WEB_DIR   the page's folder       (build/web/zelvora)
//   ZELVORA_FIELD     the field reader        (build/dev/tests/zelvora_field)
//   ZELVORA_CHROMIUM  the browser             (/usr/bin/chromium)
//   ZELVORA_SHOTS     where screenshots go    (build/web/shots)
// Every screenshot the tests read is kept there, named by test and step.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { PNG } from 'pngjs';
import { chromiumOptions, serve } from '../../tools/web-harness.mjs';
import * as pic from './picture.mjs';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const webDir = process.env.ZELVORA_WEB_DIR || path.join(root, 'build/web/zelvora');
const fieldTool = process.env.ZELVORA_FIELD || path.join(root, 'build/dev/tests/zelvora_field');
const shotDir = process.env.ZELVORA_SHOTS || path.join(root, 'build/web/shots');

// Loading some megabytes of WebAssembly into a software-rendered headless
// browser on a busy machine: every wait is generous, and ends as soon as
// what it waits for is there.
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

// Menu bar items and their commands (separators not counted).
export const GAME = 0, SETTINGS = 1, ABOUT = 2, EXIT = 3;
export const START = 0, PAUSE = 2;
export const FASTER = 1, NORMAL = 2, GRID = 3;
const COMMANDS = [3, 4];

// The screens the page is tried on: a desktop browser with a mouse, a
// phone and a tablet with touch and no keyboard, each way up.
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

// The page's server and the browser, one of each for a test file.
export class Harness {
  async start(folder = webDir) {
    assert.ok(fs.existsSync(path.join(folder, 'index.html')), `no page in ${folder}: run make web`);
    assert.ok(fs.existsSync(fieldTool), `no ${fieldTool}: build the target zelvora_field`);
    fs.mkdirSync(shotDir, { recursive: true });
    this.server = await serve(folder);
    this.url = this.server.url;
    this.browser = await chromium.launch(chromiumOptions());
    return this;
  }

  async stop() {
    await this.browser?.close();
    await this.server?.stop();
  }
}

// One page in a context of its own, with what it says on the console
// collected: messages of type error and uncaught exceptions.
export class Page {
  constructor(harness, context, page, name, screen) {
    this.harness = harness;
    this.context = context;
    this.page = page;
    this.name = name;
    this.touch = !!SCREENS[screen].hasTouch;
    this.step = 0;
    this.errors = [];
    page.on('console', (m) => {
      if (m.type() === 'error') this.errors.push(`console: ${m.text()}`);
    });
    page.on('pageerror', (e) => this.errors.push(`pageerror: ${e.message}`));
  }

  // A fresh page on Screen (a key of SCREENS). InitScript runs before the
  // page's own; ServiceWorkers 'block' keeps the page from installing its
  // worker (a test that wants the network's answers).
  static async open(harness, name, { screen = 'desktop', initScript, serviceWorkers = 'block' } = {}) {
    const context = await harness.browser.newContext({ ...SCREENS[screen], serviceWorkers });
    if (initScript) await context.addInitScript(initScript);
    return new Page(harness, context, await context.newPage(), name, screen);
  }

  async close() {
    await this.context.close();
  }

  state() {
    return this.page.evaluate(() => document.body?.dataset.state);
  }

  async waitForState(want, timeout = LOAD_MS) {
    try {
      await this.page.waitForFunction((w) => document.body?.dataset.state === w, want, {
        timeout,
        polling: 100,
      });
    } catch {
      assert.fail(`the page did not reach state ${want}: ${await this.describe()}`);
    }
  }

  // What the page shows and has said, for a failure's message.
  async describe() {
    const seen = await this.page
      .evaluate(() => ({
        state: document.body?.dataset.state,
        text: document.querySelector(`#${document.body?.dataset.state}`)?.innerText,
      }))
      .catch((e) => ({ state: `unknown (${e.message})` }));
    return `state ${seen.state}${seen.text ? ` saying ${JSON.stringify(seen.text)}` : ''}; errors: ${
      this.errors.join(' | ') || 'none'
    }`;
  }

  file(step) {
    return path.join(shotDir, `${this.name}-${String(++this.step).padStart(2, '0')}-${step}.png`);
  }

  // A screenshot of the whole page in device pixels, kept as
  // NAME-NN-STEP.png, and its pixels.
  async shot(step) {
    const file = this.file(step);
    const buffer = await this.page.screenshot({ path: file });
    const img = PNG.sync.read(buffer);
    img.file = file;
    return img;
  }

  // Where the canvas is and how the page scales it: its box in CSS pixels,
  // the scale the game's window is drawn at and the device's pixel ratio.
  canvasBox() {
    return this.page.evaluate(() => {
      // The box shown (the page tells the toolkit the canvas's own box).
      const r = Element.prototype.getBoundingClientRect.call(document.getElementById('qtcanvas'));
      // The toolkit is told the device's ratio times the scale.
      const scale = Number(document.body.dataset.scale || 1);
      return {
        left: r.left,
        top: r.top,
        width: r.width,
        height: r.height,
        scale,
        ratio: window.devicePixelRatio / scale,
      };
    });
  }

  // The canvas as the toolkit sees it: a screenshot sampled once in the
  // middle of each of the toolkit's pixels, kept as NAME-NN-STEP.png. Its
  // .box maps the picture's pixels back to the page's (toPage()).
  async view(step) {
    const box = await this.canvasBox();
    const buffer = await this.page.screenshot();
    const dev = PNG.sync.read(buffer);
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
    return this.page.evaluate(
      () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(r)))),
    );
  }

  // A click with the mouse, or on a touch screen a tap with a finger, at
  // the toolkit's pixel (x, y) of the picture img.
  async click(img, x, y) {
    const at = Page.toPage(img.box, x, y);
    if (this.touch) await this.page.touchscreen.tap(at.x, at.y);
    else await this.page.mouse.click(at.x, at.y);
  }

  // Moves the mouse out of the way, so that nothing stays highlighted.
  async away() {
    if (!this.touch) await this.page.mouse.move(1, 1);
  }

  // Records every keydown that reaches the window, after the page's own
  // handlers have seen it.
  async logKeys() {
    await this.page.evaluate(() => {
      if (window.keyLog) return;
      window.keyLog = [];
      window.addEventListener('keydown', (e) =>
        window.keyLog.push({ key: e.key, prevented: e.defaultPrevented, repeat: e.repeat }),
      );
    });
  }

  async keyCount() {
    await this.logKeys();
    return this.page.evaluate(() => window.keyLog.length);
  }

  // Presses a key and waits until its keydown has been handled and the
  // result painted.
  async press(key) {
    const n = await this.keyCount();
    await this.page.keyboard.press(key);
    await this.page.waitForFunction((n) => window.keyLog.length > n, n, { timeout: WAIT_MS });
    await this.frames();
  }

  keyLog() {
    return this.page.evaluate(() => window.keyLog ?? []);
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

  async load(url = this.harness.url) {
    await this.page.goto(url);
    await this.waitForState('running');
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

// Clicks (or taps) menu-bar item Menu, waits for its menu and clicks its
// Item-th command. The picture must hold still meanwhile (the clock
// stopped), for the menu is found as what changed when it opened.
export async function chooseCommand(p, win, menu, item, step) {
  const before = await p.view(`${step}-before-menu`);
  const at = pic.centre(win.bar.items[menu]);
  await p.click(before, at.x, at.y);
  const popup = await p.until(
    `${step}-menu`,
    (img) => {
      const box = pic.changed(before, img, win.bar.bottom + 1);
      if (!box) return null;
      const rows = pic.textRows(img, box);
      return rows.length === COMMANDS[menu] ? { box, rows, img } : null;
    },
    `menu ${menu} did not open with ${COMMANDS[menu]} commands`,
  );
  const [top, bottom] = popup.rows[item];
  await p.click(popup.img, Math.round((popup.box.left + popup.box.right) / 2), Math.round((top + bottom) / 2));
  await p.away();
  await p.frames();
}

// Clicks a menu-bar item that is a command of its own.
export async function clickBarItem(p, win, menu) {
  const at = pic.centre(win.bar.items[menu]);
  await p.click(win.img, at.x, at.y);
  await p.away();
}

// Loads a page and starts a game from the menu; the window with the field.
export async function startGame(p) {
  await p.load();
  const win = await windowBeforeStart(p, 'before-start');
  await chooseCommand(p, win, GAME, START, 'start');
  return windowWithField(p, 'started', (f) => f.piece.length >= 3);
}
