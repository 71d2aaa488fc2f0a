// The page on a desktop browser with a mouse and a keyboard: loading, the
// game's window and its menus, the keys, pausing, the settings, the About
// dialog and Exit. The driver (driver.mjs) says how the page is driven and
// read; `make web-test` runs these with the other *.test.mjs files here.

import assert from 'node:assert/strict';
import { after, before, beforeEach, afterEach, describe, test } from 'node:test';
import * as pic from './picture.mjs';
import {
  ABOUT, CLIENT_WIDTH, EXIT, GAME, GRID, FASTER, Harness, IMAGE, LOAD_MS, Page, SETTINGS,
  SQUARE, STATUS_BAR, START, TEST_MS, WAIT_MS, background, chooseCommand, clickBarItem, leftmost, lowest,
  readField, shape, startGame, windowBeforeStart, windowWithField,
} from './driver.mjs';

const harness = new Harness();
before(() => harness.start());
after(() => harness.stop());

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
  const open = async (name, options) => (p = await Page.open(harness, name, options));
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
    const loaded = p.page.goto(harness.url);
    await p.page.waitForFunction(() => document.body?.dataset.state === 'loading', null, { timeout: LOAD_MS });
    assert.equal(await p.page.title(), 'Zelvora');
    assert.equal(await p.page.getAttribute('link[rel="icon"]', 'href'), 'favicon.png');
    await p.page.locator('#loading').waitFor({ state: 'visible', timeout: WAIT_MS });
    assert.ok(await p.page.locator('#loading #progress').isVisible(), 'no progress bar in #loading');
    assert.equal(await p.page.locator('#loading #progress').evaluate((e) => e.tagName), 'PROGRESS');
    assert.ok(await p.page.locator('#failed').isHidden());
    assert.ok(await p.page.locator('#ended').isHidden());
    await p.view('held');
    release();
    await loaded;
    await p.waitForState('running');
    assert.ok(asked, 'the page never asked for zelvora.wasm');
    await p.page.locator('#loading').waitFor({ state: 'hidden', timeout: WAIT_MS });
    const favicon = await p.page.request.get(new URL('favicon.png', harness.url).href);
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
    // The status bar spans the client's width: the panel's frame and more.
    const sy = panel.bottom + 2 + (status >> 1);
    let left = sx, right = sx;
    while (pic.pixel(img, left - 1, sy) === panel.face) left--;
    while (pic.pixel(img, right + 1, sy) === panel.face) right++;
    assert.equal(right - left + 1, CLIENT_WIDTH, 'the client area is not 257 pixels wide');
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
    // With no key pressed, every piece falls in the same columns and comes
    // to rest on the heap, so the heap stands in every row from the floor up
    // to where the new piece (rows 2 to 4) found no room, however thin it
    // is. Rows 9 to 12 lie under the text.
    const heapRows = [4, 5, 6, 7, 8, 13, 14, 15, 16, 17, 18, 19];
    const bare = heapRows.filter((r) => !play(lost.field, r, r).includes(1));
    assert.deepEqual(bare, [], `rows of the heap with no settled cell: ${bare}`);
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
    const shown = await p.view('about-shown');
    await p.press('Escape');
    const escaped = await p.view('after-escape');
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
    await p.view('ended');
    await Promise.all([p.page.waitForNavigation({ timeout: LOAD_MS }), p.page.click('#again')]);
    await p.waitForState('running');
    assert.ok(await ended.isHidden());
    await windowBeforeStart(p, 'again');
    noErrors();
  });

});
