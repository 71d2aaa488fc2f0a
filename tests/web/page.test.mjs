// The page on a desktop browser with a mouse and a keyboard, in every
// engine: loading, the game's window and its menus, the keys, pausing, the
// settings, the About dialog and Exit, before a game and during one; a
// rejection the program did not cause leaves it running, its own stops it.
// The driver (driver.mjs) says how the page is driven and read; `make
// web-test` runs these with the other *.test.mjs files here.

import assert from 'node:assert/strict';
import { after, before, beforeEach, afterEach, describe, test } from 'node:test';
import * as pic from './picture.mjs';
import {
  ABOUT, CLIENT_WIDTH, ENGINES, EXIT, GRID, FASTER, Harness, IMAGE, LOAD_MS, Page, SETTINGS,
  SQUARE, STATUS_BAR, TEST_MS, WAIT_MS, background, chooseCommand, clickBarItem, leftmost, lowest,
  readField, shape, startGame, windowBeforeStart, windowWithField,
} from './driver.mjs';

// Stops the clock with Enter: the field then holds still.
async function pause(p) {
  await p.press('Enter');
}

// ------------------------------------------------------------------ tests

for (const engine of ENGINES)
describe(`${engine}: the page`, { timeout: TEST_MS * 12 }, () => {
  const harness = new Harness(engine);
  before(() => harness.start());
  after(() => harness.stop());
  let p;
  beforeEach(() => {
    p = null;
  });
  afterEach(async () => {
    await p?.close();
  });
  const open = async (name, options) => (p = await Page.open(harness, name, options));
  const noErrors = async () => assert.deepEqual(await p.errorsSeen(), [], 'errors on the console');

  test('shows its loading indicator first, then the game with no error', { timeout: TEST_MS }, async () => {
    await open('loading');
    // The game's code is held back until the indicator has been seen.
    let release;
    const held = new Promise((r) => (release = r));
    harness.gate.route(/^\/zelvora\.wasm$/, held);
    const loaded = p.goingTo();
    await p.waitFor(() => document.body?.dataset.state === 'loading', undefined, { timeout: LOAD_MS, what: 'never loading' });
    assert.equal(await p.evaluate(() => document.title), 'Zelvora');
    assert.equal(await p.evaluate(() => document.querySelector('link[rel="icon"]').getAttribute('href')), 'favicon.png');
    await p.waitVisible('#loading');
    assert.ok(await p.visible('#loading #progress'), 'no progress bar in #loading');
    assert.equal(await p.evaluate(() => document.querySelector('#loading #progress').tagName), 'PROGRESS');
    assert.ok(!(await p.visible('#failed')));
    assert.ok(!(await p.visible('#ended')));
    await p.view('held');
    assert.ok(harness.site.requests.every((r) => r.path !== '/zelvora.wasm'), 'the held program reached the page');
    release();
    await loaded;
    await p.waitForState('running');
    assert.ok(harness.site.requests.some((r) => r.path === '/zelvora.wasm'), 'the page never asked for zelvora.wasm');
    await p.waitVisible('#loading', false);
    const favicon = await fetch(new URL('favicon.png', harness.url));
    assert.equal(favicon.status, 200);
    assert.equal(favicon.headers.get('content-type'), 'image/png');
    await windowBeforeStart(p, 'running');
    await noErrors();
  });

  test('the window has its client size and its menu bar shows its captions as glyphs', { timeout: TEST_MS }, async () => {
    await open('window');
    await p.load();
    const { img, panel, bar } = await windowBeforeStart(p, 'before-start');
    // The screen is the viewport, and the window is centred on it.
    const screen = await p.box('#screen');
    assert.deepEqual(screen, { x: 0, y: 0, width: 800, height: 600 });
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
    await noErrors();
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
    assert.deepEqual(await p.evaluate(() => [window.scrollX, window.scrollY]), [0, 0], 'the page scrolled');
    await noErrors();
  });

  test('Enter stops and restarts the clock', { timeout: TEST_MS }, async () => {
    await open('pause');
    await startGame(p);
    await pause(p);
    const first = await windowWithField(p, 'paused');
    // Longer than a tick at the normal speed: a running clock shows.
    await p.sleep(1500);
    const later = await windowWithField(p, 'still-paused');
    assert.deepEqual(later.field.piece, first.field.piece, 'the piece moved with the clock stopped');
    await p.press('Enter');
    const row = lowest(first.field.piece);
    await windowWithField(p, 'running', (f) => f.piece.length >= 3 && lowest(f.piece) > row);
    await noErrors();
  });

  test('Grid shows and hides the lines, and Faster five times piles the pieces up to the loss', { timeout: TEST_MS }, async () => {
    await open('settings');
    await startGame(p);
    await pause(p);
    const win = await windowWithField(p, 'paused');
    assert.ok(background(win.field).every((c) => c === 'empty'));

    await chooseCommand(p, SETTINGS, GRID, 'grid-on');
    await windowWithField(p, 'grid-on', (f) => background(f).every((c) => c === 'grid'));
    await chooseCommand(p, SETTINGS, GRID, 'grid-off');
    await windowWithField(p, 'grid-off', (f) => background(f).every((c) => c === 'empty'));

    // 500 ms less five times 100: the shortest interval, 1 ms.
    for (let i = 0; i < 5; i++) {
      await chooseCommand(p, SETTINGS, FASTER, `faster-${i + 1}`);
      await windowWithField(p, `faster-${i + 1}`);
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
    await noErrors();
  });

  test('About opens a modal dialog that Escape leaves open and Enter closes', { timeout: TEST_MS }, async () => {
    await open('about');
    let win = await startGame(p);
    await pause(p);
    win = await windowWithField(p, 'paused');
    const before = win.img;
    await clickBarItem(p, ABOUT);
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
    await noErrors();
  });

  // The page's "ended" state, shown as it should be: its message, the
  // button to play again, and no failure.
  async function ended(step) {
    await p.waitForState('ended', WAIT_MS);
    await p.waitVisible('#ended');
    assert.match(await p.text('#ended'), /游戏已结束/, 'no message in #ended');
    assert.ok(await p.visible('#again'));
    assert.ok(!(await p.visible('#failed')), 'the page shows a failure');
    await p.view(step);
  }

  test('Exit before Start ends the game with a message, and Play again loads a new game', { timeout: TEST_MS }, async () => {
    await open('exit');
    await p.load();
    await windowBeforeStart(p, 'before-exit');
    await clickBarItem(p, EXIT);
    await ended('ended');
    await p.navigation(() => p.clickOn('#again'));
    await p.waitForState('running');
    assert.ok(!(await p.visible('#ended')));
    await windowBeforeStart(p, 'again');
    await noErrors();
  });

  test('Exit during a game ends it with a message and no error, nothing of the game running after', { timeout: TEST_MS }, async () => {
    await open('exit-playing');
    const started = await startGame(p);
    // The clock has ticked: the piece has come down a row.
    await windowWithField(p, 'ticked', (f) => f.piece.length >= 3 && lowest(f.piece) > lowest(started.field.piece));
    await clickBarItem(p, EXIT);
    await ended('ended');
    // Longer than a few ticks of the clock the game had, and some frames.
    await p.sleep(1500);
    await p.frames();
    assert.equal(await p.state(), 'ended');
    assert.ok(!(await p.visible('#failed')), 'the game stopped on an error after Exit');
    await noErrors();
  });

  test('a rejection the program did not cause leaves the game running; its own (a trap) stops it with its message', { timeout: TEST_MS }, async () => {
    await open('rejections');
    let win = await startGame(p);
    await p.press('Enter');
    win = await windowWithField(p, 'paused');
    // What a browser or the toolkit may leave unhandled: WebKit's answer to a
    // permission name it does not know, a refused request.
    const harmless = [
      ['TypeError', () => void Promise.reject(new TypeError('Type error'))],
      ['DOMException', () => void Promise.reject(new DOMException('refused', 'NotAllowedError'))],
    ];
    for (const [kind, reject] of harmless) {
      await p.evaluate(reject);
      await p.sleep(500);
      await p.frames();
      assert.equal(await p.state(), 'running', `the page stopped on a ${kind}`);
      assert.ok(!(await p.visible('#failed')), `the page shows a failure after a ${kind}`);
    }
    // The page said why it went on, as a warning.
    const warned = await p.warnings();
    assert.equal(warned.filter((w) => /Type error|refused/.test(w)).length, 2, `the page's warnings: ${warned}`);
    // The game still answers a key and its menu.
    const column = leftmost(win.field.piece);
    await p.press('ArrowLeft');
    win = await windowWithField(p, 'left', (f) => f.piece.length >= 3 && leftmost(f.piece) === column - 1);
    await chooseCommand(p, SETTINGS, GRID, 'grid');
    await windowWithField(p, 'grid', (f) => background(f).every((c) => c === 'grid'));
    // Firefox's protocol reports a rejection whether or not a handler
    // prevented its report; the page's warnings above show that it did.
    const mine = /Type error|refused/;
    assert.deepEqual((await p.errorsSeen()).filter((e) => !(engine === 'firefox' && mine.test(e))), [], 'errors on the console');
    // A trap in the program's code reaches the page as a rejected
    // RuntimeError: the program has stopped.
    await p.evaluate(() => void Promise.reject(new WebAssembly.RuntimeError('a test trapped the program')));
    await p.waitForState('failed', WAIT_MS);
    assert.equal(await p.evaluate(() => document.body.dataset.failure), 'stopped');
    assert.match(await p.evaluate(() => document.getElementById('detail').textContent), /a test trapped the program/);
    await p.waitVisible('#failed');
    await p.view('stopped');
  });

});
