// The web build's page in a real Chromium, driven as a player drives it:
// mouse clicks on the menus Qt draws into the page's canvas, real key
// presses, and what shows read back from screenshots (picture.mjs for the
// window and its menus, zelvora_field for the field, cell by cell against
// the tile sheet).
//
// Run it with `make web-test`, which builds the page (`make web`) and
// zelvora_field (`cmake --build --preset dev --target zelvora_field`),
// installs this folder's packages (`npm ci` here) and runs
// `node --test tests/web/`. It needs Node 20, python3 and Debian's
// chromium; no browser is downloaded. Where things are, if not the
// defaults:
//   ZELVORA_WEB_DIR   the page's folder       (build/web/zelvora)
//   ZELVORA_FIELD     the field reader        (build/dev/tests/zelvora_field)
//   ZELVORA_CHROMIUM  the browser             (/usr/bin/chromium)
//   ZELVORA_SHOTS     where screenshots go    (build/web/shots)
// Every screenshot the test reads is kept there, named by test and step.

import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, beforeEach, afterEach, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { PNG } from 'pngjs';
import * as pic from './picture.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const webDir = process.env.ZELVORA_WEB_DIR || path.join(root, 'build/web/zelvora');
const fieldTool = process.env.ZELVORA_FIELD || path.join(root, 'build/dev/tests/zelvora_field');
const browserPath = process.env.ZELVORA_CHROMIUM || '/usr/bin/chromium';
const shotDir = process.env.ZELVORA_SHOTS || path.join(root, 'build/web/shots');

// Loading some megabytes of WebAssembly into a software-rendered headless
// browser on a busy machine: every wait is generous, and ends as soon as
// what it waits for is there.
const LOAD_MS = 120_000;
const WAIT_MS = 30_000;
const TEST_MS = 300_000;

// The window's layout, as the form lays it out: the picture panel (a
// 1-pixel sunken frame round the 255 x 360 image) and the 19-pixel status
// bar below the menu bar, 257 x 381 together; the field of 16 x 21 cells
// of 16 pixels once the game has started.
const IMAGE = { width: 255, height: 360 };
const CLIENT_WIDTH = 257;
const BELOW_MENU = 381;
const STATUS_BAR = 19;

// Menu bar items and their commands (separators not counted).
const GAME = 0, SETTINGS = 1, ABOUT = 2, EXIT = 3;
const START = 0, PAUSE = 2;
const FASTER = 1, NORMAL = 2, GRID = 3;
const COMMANDS = [3, 4];

let server, baseUrl, browser;

async function startServer() {
  const child = spawn('python3', [path.join(root, 'tools/web-serve.py'), webDir, '0'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve(out.split('\n')[0].trim());
    });
    child.on('exit', (code) => reject(new Error(`web-serve.py ended with ${code}: ${out}`)));
  });
  return { child, url };
}

before(async () => {
  assert.ok(fs.existsSync(path.join(webDir, 'index.html')), `no page in ${webDir}: run make web`);
  assert.ok(fs.existsSync(fieldTool), `no ${fieldTool}: build the target zelvora_field`);
  fs.mkdirSync(shotDir, { recursive: true });
  ({ child: server, url: baseUrl } = await startServer());
  // Playwright gives the browser a fresh profile folder of its own.
  browser = await chromium.launch({
    executablePath: browserPath,
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
});

after(async () => {
  await browser?.close();
  if (server && server.exitCode === null) {
    const ended = new Promise((resolve) => server.once('exit', resolve));
    server.kill('SIGTERM');
    await ended;
  }
});

// ---------------------------------------------------------------- a page

// One page in a context of its own, with what it says on the console
// collected: messages of type error and uncaught exceptions.
class Page {
  constructor(context, page, name) {
    this.context = context;
    this.page = page;
    this.name = name;
    this.step = 0;
    this.errors = [];
    page.on('console', (m) => {
      if (m.type() === 'error') this.errors.push(`console: ${m.text()}`);
    });
    page.on('pageerror', (e) => this.errors.push(`pageerror: ${e.message}`));
  }

  static async open(name, { initScript } = {}) {
    const context = await browser.newContext({
      viewport: { width: 800, height: 600 },
      deviceScaleFactor: 1,
    });
    if (initScript) await context.addInitScript(initScript);
    return new Page(context, await context.newPage(), name);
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

  // A screenshot, kept as NN-test-step.png, and its pixels.
  async shot(step) {
    const file = path.join(shotDir, `${this.name}-${String(++this.step).padStart(2, '0')}-${step}.png`);
    const buffer = await this.page.screenshot({ path: file });
    const img = PNG.sync.read(buffer);
    img.file = file;
    return img;
  }

  // Polls screenshots until check(img) returns something truthy; that.
  async until(step, check, what, timeout = WAIT_MS) {
    const end = Date.now() + timeout;
    let last;
    for (;;) {
      const img = await this.shot(step);
      const got = await check(img);
      if (got) return got;
      last = img.file;
      // Older pictures of a wait that goes on are of no use.
      if (Date.now() > end) assert.fail(`${what} (last picture: ${last}; ${await this.describe()})`);
      fs.rmSync(img.file);
      this.step--;
    }
  }

  // Lets two frames go by, so that what was asked for is painted.
  frames() {
    return this.page.evaluate(
      () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(r)))),
    );
  }

  // Records every keydown that reaches the window, after the page's own
  // handlers have seen it.
  async logKeys() {
    await this.page.evaluate(() => {
      if (window.keyLog) return;
      window.keyLog = [];
      window.addEventListener('keydown', (e) =>
        window.keyLog.push({ key: e.key, prevented: e.defaultPrevented }),
      );
    });
  }

  // Presses a key and waits until its keydown has been handled and the
  // result painted.
  async press(key) {
    await this.logKeys();
    const n = await this.page.evaluate(() => window.keyLog.length);
    await this.page.keyboard.press(key);
    await this.page.waitForFunction((n) => window.keyLog.length > n, n, { timeout: WAIT_MS });
    await this.frames();
  }

  keyLog() {
    return this.page.evaluate(() => window.keyLog ?? []);
  }

  async load() {
    await this.page.goto(baseUrl);
    await this.waitForState('running');
  }
}

// What zelvora_field reads in a screenshot.
function readField(img) {
  const run = spawnSync(fieldTool, [img.file], { encoding: 'utf8' });
  assert.equal(run.status, 0, `zelvora_field: ${run.stderr}`);
  return JSON.parse(run.stdout);
}

// A piece's cells as a shape: moved to column and row 0, sorted.
function shape(cells) {
  const c0 = Math.min(...cells.map((p) => p[0]));
  const r0 = Math.min(...cells.map((p) => p[1]));
  return cells
    .map(([c, r]) => `${c - c0},${r - r0}`)
    .sort()
    .join(' ');
}
const leftmost = (cells) => Math.min(...cells.map((p) => p[0]));
const lowest = (cells) => Math.max(...cells.map((p) => p[1]));
const SQUARE = shape([[0, 0], [1, 0], [0, 1], [1, 1]]);

// The play area's cells (inside the walls, below the ceiling) that do not
// show the piece.
function background(field) {
  const piece = new Set(field.piece.map(([c, r]) => `${c},${r}`));
  const out = [];
  for (let r = 2; r <= 19; r++)
    for (let c = 1; c <= 14; c++) if (!piece.has(`${c},${r}`)) out.push(field.cells[r][c]);
  return out;
}

// ------------------------------------------------------ the game's window

// The window before Start: the empty picture panel, and the menu bar with
// its four items above it.
async function windowBeforeStart(p, step) {
  return p.until(
    step,
    (img) => {
      const panel = pic.facePanel(img);
      if (!panel) return null;
      const bar = pic.menuBar(img, panel.left, panel.top);
      if (!bar || bar.items.length !== 4) return null;
      return { img, panel, bar };
    },
    'no window with an empty picture and a menu bar of four items at the page centre',
    LOAD_MS,
  );
}

// The field and the menu bar above it, once the game has started.
async function windowWithField(p, step, check = () => true) {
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
  );
}

// Clicks menu-bar item Menu, waits for its menu and clicks its Item-th
// command. The picture must hold still meanwhile (the clock stopped), for
// the menu is found as what changed when it opened.
async function chooseCommand(p, win, menu, item, step) {
  const before = await p.shot(`${step}-before-menu`);
  const at = pic.centre(win.bar.items[menu]);
  await p.page.mouse.click(at.x, at.y);
  const popup = await p.until(
    `${step}-menu`,
    (img) => {
      const box = pic.changed(before, img, win.bar.bottom + 1);
      if (!box) return null;
      const rows = pic.textRows(img, box);
      return rows.length === COMMANDS[menu] ? { box, rows } : null;
    },
    `menu ${menu} did not open with ${COMMANDS[menu]} commands`,
  );
  const [top, bottom] = popup.rows[item];
  await p.page.mouse.click(Math.round((popup.box.left + popup.box.right) / 2), Math.round((top + bottom) / 2));
  // Out of the way, so that nothing stays highlighted in later pictures.
  await p.page.mouse.move(1, 1);
  await p.frames();
}

// Clicks a menu-bar item that is a command of its own.
async function clickBarItem(p, win, menu) {
  const at = pic.centre(win.bar.items[menu]);
  await p.page.mouse.click(at.x, at.y);
  await p.page.mouse.move(1, 1);
}

// Loads a page and starts a game from the menu; the window with the field.
async function startGame(p) {
  await p.load();
  const win = await windowBeforeStart(p, 'before-start');
  await chooseCommand(p, win, GAME, START, 'start');
  return windowWithField(p, 'started', (f) => f.piece.length >= 3);
}

// Stops the clock with Enter: the field then holds still.
async function pause(p) {
  await p.press('Enter');
}

// ------------------------------------------------------------------ tests

describe('the page', { timeout: TEST_MS * 10 }, () => {
  let p;
  beforeEach(() => {
    p = null;
  });
  afterEach(async () => {
    await p?.close();
  });
  const open = async (name, options) => (p = await Page.open(name, options));
  const noErrors = () => assert.deepEqual(p.errors, [], 'errors on the console');

  test('shows its loading indicator first, then the game with no error', { timeout: TEST_MS }, async () => {
    await open('loading');
    // The game's code is held back until the indicator has been seen.
    let release;
    const held = new Promise((r) => (release = r));
    let asked = false;
    await p.page.route('**/zelvora.wasm', async (route) => {
      asked = true;
      await held;
      await route.continue();
    });
    const loaded = p.page.goto(baseUrl);
    await p.page.waitForFunction(() => document.body?.dataset.state === 'loading', null, { timeout: LOAD_MS });
    assert.equal(await p.page.title(), 'Zelvora');
    assert.equal(await p.page.getAttribute('link[rel="icon"]', 'href'), 'favicon.png');
    await p.page.locator('#loading').waitFor({ state: 'visible', timeout: WAIT_MS });
    assert.ok(await p.page.locator('#loading #progress').isVisible(), 'no progress bar in #loading');
    assert.equal(await p.page.locator('#loading #progress').evaluate((e) => e.tagName), 'PROGRESS');
    assert.ok(await p.page.locator('#failed').isHidden());
    assert.ok(await p.page.locator('#ended').isHidden());
    await p.shot('held');
    release();
    await loaded;
    await p.waitForState('running');
    assert.ok(asked, 'the page never asked for zelvora.wasm');
    await p.page.locator('#loading').waitFor({ state: 'hidden', timeout: WAIT_MS });
    const favicon = await p.page.request.get(new URL('favicon.png', baseUrl).href);
    assert.equal(favicon.status(), 200);
    assert.equal(favicon.headers()['content-type'], 'image/png');
    await windowBeforeStart(p, 'running');
    noErrors();
  });

  test('the window has its client size and its menu bar shows its captions as glyphs', { timeout: TEST_MS }, async () => {
    await open('window');
    await p.load();
    const { img, panel, bar } = await windowBeforeStart(p, 'before-start');
    // The canvas is the viewport, and the window is centred on it.
    const canvas = await p.page.locator('#qtcanvas').boundingBox();
    assert.deepEqual(canvas, { x: 0, y: 0, width: 800, height: 600 });
    assert.deepEqual(
      { width: panel.right - panel.left + 1, height: panel.bottom - panel.top + 1 },
      IMAGE,
      'the empty picture is not 255 x 360',
    );
    // The panel's frame round the picture is no face colour: the picture
    // area found is the image's, not more.
    assert.notEqual(pic.pixel(img, panel.left - 1, panel.top + 10), panel.face);
    assert.notEqual(pic.pixel(img, panel.left + 10, panel.top - 1), panel.face);
    // Below the panel's bottom frame line: the status bar, face colour,
    // 19 rows, and then the window's edge.
    let status = 0;
    const sx = panel.left + 100;
    while (pic.pixel(img, sx, panel.bottom + 2 + status) === panel.face) status++;
    assert.equal(status, STATUS_BAR, 'the status bar is not 19 pixels high');
    assert.equal(IMAGE.width + 2, CLIENT_WIDTH);
    assert.equal(IMAGE.height + 2 + status, BELOW_MENU);
    // Centred: the client's middle column is the page's.
    assert.ok(Math.abs((panel.left + panel.right) / 2 - 400) <= 2, `window not centred: image at ${panel.left}`);
    // The menu bar lies on the client's top, the title bar above it.
    assert.ok(bar.top > 0 && bar.bottom < panel.top - 1);
    assert.ok(bar.items[0].left - (panel.left - 1) < 20, 'the first menu item is not at the left');
    // 游戏 设置 关于 退出: two characters each, each drawn (ink inside
    // its outline, not an empty box), and all eight different.
    const masks = new Set();
    bar.items.forEach((item, i) => {
      const mid = Math.round((item.left + item.right) / 2);
      const halves = [
        { left: item.left, right: mid - 1, top: bar.top, bottom: bar.bottom },
        { left: mid, right: item.right, top: bar.top, bottom: bar.bottom },
      ];
      halves.forEach((h, j) => {
        const g = pic.glyph(img, h);
        assert.ok(g.ok, `menu item ${i}, character ${j}: ${g.why}`);
        masks.add(pic.inkMask(img, h).mask);
      });
    });
    assert.equal(masks.size, 8, 'some menu captions show the same picture');
    noErrors();
  });

  test('Start from the menu shows the field, and the keys move and turn the piece without scrolling', { timeout: TEST_MS }, async () => {
    await open('play');
    await startGame(p);
    await pause(p);
    const still = await windowWithField(p, 'paused');
    assert.equal(still.field.fresh, true, `not a fresh field: ${still.field.why}`);
    assert.ok(still.field.cells[0].slice(0, 5).some((c) => c === 'other'), 'no score in the top row');
    await p.press('Enter');

    const column = leftmost(still.field.piece);
    await p.press('ArrowLeft');
    await windowWithField(p, 'left', (f) => f.piece.length >= 3 && leftmost(f.piece) === column - 1);
    await p.press('ArrowRight');
    await p.press('ArrowRight');
    await windowWithField(p, 'right', (f) => f.piece.length >= 3 && leftmost(f.piece) === column + 1);

    // Up and Space turn every piece but the square; Down drops the piece
    // a row at a time until the next one comes.
    for (const key of ['ArrowUp', 'Space']) {
      const piece = (f) => f.piece.length >= 3;
      const topRow = (f) => Math.min(...f.piece.map((c) => c[1]));
      let now = (await windowWithField(p, 'before-turn', piece)).field;
      for (let squares = 0; shape(now.piece) === SQUARE; squares++) {
        assert.ok(squares < 10, 'only squares came');
        // Down until the next piece shows at the top.
        for (let last = topRow(now), drops = 0; ; drops++) {
          assert.ok(drops < 40, 'the square never landed');
          await p.press('ArrowDown');
          now = (await windowWithField(p, 'drop', piece)).field;
          if (topRow(now) < last) break;
          last = topRow(now);
        }
      }
      const before = shape(now.piece);
      await p.press(key);
      await windowWithField(p, 'turned', (f) => f.piece.length >= 3 && shape(f.piece) !== before);
    }
    const row = lowest((await windowWithField(p, 'before-down')).field.piece);
    await p.press('ArrowDown');
    await windowWithField(p, 'down', (f) => f.piece.length >= 3 && lowest(f.piece) > row);

    // Every key the game takes had the browser's own action (scrolling,
    // pressing a focused control) prevented.
    const keys = await p.keyLog();
    assert.deepEqual(
      [...new Set(keys.map((k) => k.key))].sort(),
      [' ', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'Enter'],
    );
    for (const k of keys) assert.equal(k.prevented, true, `the default action of ${JSON.stringify(k.key)} was not prevented`);
    assert.deepEqual(await p.page.evaluate(() => [window.scrollX, window.scrollY]), [0, 0], 'the page scrolled');
    noErrors();
  });

  test('Enter stops and restarts the clock', { timeout: TEST_MS }, async () => {
    await open('pause');
    await startGame(p);
    await pause(p);
    const first = await windowWithField(p, 'paused');
    // Longer than a tick at the normal speed: a running clock shows.
    await p.page.waitForTimeout(1500);
    const later = await windowWithField(p, 'still-paused');
    assert.deepEqual(later.field.piece, first.field.piece, 'the piece moved with the clock stopped');
    await p.press('Enter');
    const row = lowest(first.field.piece);
    await windowWithField(p, 'running', (f) => f.piece.length >= 3 && lowest(f.piece) > row);
    noErrors();
  });

  test('Grid shows and hides the lines, and Faster five times piles the pieces up to the loss', { timeout: TEST_MS }, async () => {
    await open('settings');
    await startGame(p);
    await pause(p);
    let win = await windowWithField(p, 'paused');
    assert.ok(background(win.field).every((c) => c === 'empty'));

    await chooseCommand(p, win, SETTINGS, GRID, 'grid-on');
    win = await windowWithField(p, 'grid-on', (f) => background(f).every((c) => c === 'grid'));
    await chooseCommand(p, win, SETTINGS, GRID, 'grid-off');
    win = await windowWithField(p, 'grid-off', (f) => background(f).every((c) => c === 'empty'));

    // 500 ms less five times 100: the shortest interval, 1 ms.
    for (let i = 0; i < 5; i++) {
      await chooseCommand(p, win, SETTINGS, FASTER, `faster-${i + 1}`);
      win = await windowWithField(p, `faster-${i + 1}`);
    }
    await p.press('Enter');
    // Settled cells (tile 1) pile up until a new piece has no room: the
    // loss's text then stands over the middle of the play area. (The grid
    // leaves its outermost lines on the right wall and the floor, so those
    // are not read here.)
    const play = (f, from, to) => f.cells.slice(from, to + 1).flatMap((row) => row.slice(1, 15));
    const lost = await windowWithField(
      p,
      'lost',
      (f) => play(f, 2, 19).includes(1) && play(f, 9, 12).includes('other'),
      90_000,
    );
    const heap = play(lost.field, 2, 19).filter((c) => c === 1).length;
    assert.ok(heap >= 20, `only ${heap} settled cells`);
    noErrors();
  });

  test('About opens a modal dialog that Escape leaves open and Enter closes', { timeout: TEST_MS }, async () => {
    await open('about');
    let win = await startGame(p);
    await pause(p);
    win = await windowWithField(p, 'paused');
    const before = win.img;
    await clickBarItem(p, win, ABOUT);
    const covered = (img) => {
      const f = readField(img);
      return !f.origin || !f.fresh || f.cells.flat().includes('other') ? f : null;
    };
    await p.until('about-open', (img) => {
      const box = pic.changed(before, img, win.bar.bottom + 1);
      return box && box.right - box.left > 100 && box.bottom - box.top > 50 && covered(img);
    }, 'no dialog appeared');
    await p.frames();
    const shown = await p.shot('about-shown');
    await p.press('Escape');
    const escaped = await p.shot('after-escape');
    assert.ok(covered(escaped), 'Escape closed the dialog');
    assert.equal(pic.changed(shown, escaped), null, 'the page changed on Escape');
    await p.press('Enter');
    win = await windowWithField(p, 'closed', (f) => f.fresh);
    // Keys reach the game again.
    const column = leftmost(win.field.piece);
    await p.press('ArrowLeft');
    await windowWithField(p, 'left', (f) => f.piece.length >= 3 && leftmost(f.piece) === column - 1);
    noErrors();
  });

  test('Exit ends the game with a message, and Play again loads a new game', { timeout: TEST_MS }, async () => {
    await open('exit');
    await p.load();
    const win = await windowBeforeStart(p, 'before-exit');
    await clickBarItem(p, win, EXIT);
    await p.waitForState('ended', WAIT_MS);
    const ended = p.page.locator('#ended');
    await ended.waitFor({ state: 'visible', timeout: WAIT_MS });
    assert.match(await ended.innerText(), /\S{4}/, 'no message in #ended');
    assert.ok(await p.page.locator('#again').isVisible());
    assert.ok(await p.page.locator('#failed').isHidden());
    await p.shot('ended');
    await Promise.all([p.page.waitForNavigation({ timeout: LOAD_MS }), p.page.click('#again')]);
    await p.waitForState('running');
    assert.ok(await ended.isHidden());
    await windowBeforeStart(p, 'again');
    noErrors();
  });

  const failures = [
    ['no WebAssembly', 'no-wasm', () => delete window.WebAssembly],
    [
      'no WebGL',
      'no-webgl',
      () => {
        const get = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return /webgl/i.test(kind) ? null : get.call(this, kind, ...rest);
        };
      },
    ],
  ];
  for (const [what, name, initScript] of failures) {
    test(`with ${what} the page says it cannot run`, { timeout: TEST_MS }, async () => {
      await open(name, { initScript });
      await p.page.goto(baseUrl);
      await p.waitForState('failed', LOAD_MS);
      const failed = p.page.locator('#failed');
      await failed.waitFor({ state: 'visible', timeout: WAIT_MS });
      assert.match(await failed.innerText(), /\S{8}/, 'no message in #failed');
      assert.ok(await p.page.locator('#loading').isHidden());
      assert.ok(await p.page.locator('#ended').isHidden());
      // Not a blank page: the message shows as dark or light text on
      // its background.
      const img = await p.shot('failed');
      const box = await failed.boundingBox();
      const colours = new Set();
      for (let y = Math.floor(box.y); y < box.y + box.height; y++)
        for (let x = Math.floor(box.x); x < box.x + box.width; x++) colours.add(pic.pixel(img, x, y));
      assert.ok(colours.size > 2, 'the message is not drawn');
    });
  }
});
