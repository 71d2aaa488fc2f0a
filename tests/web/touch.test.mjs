// The page on phones and tablets: touch and no keyboard, every way up.
// The layout fits without scrolling and scales the game's window sharply;
// the menus open by tap; each on-screen control presses its key, a held
// one repeats; a whole game is played by touch to a cleared row; turning
// the device keeps the game; the page neither scrolls nor zooms. In
// Chromium alone: it is the only engine whose driver here emulates a
// phone's screen, its pixel ratio and touch (Firefox's BiDi and WebKit's
// WebDriver set neither a pixel ratio nor touch).

import assert from 'node:assert/strict';
import { after, afterEach, before, beforeEach, describe, test } from 'node:test';
import * as pic from './picture.mjs';
import {
  ENGINES, Harness, Page, SCREENS, TEST_MS, WAIT_MS, leftmost, lowest, shape, startGame, topRow, windowBeforeStart,
  windowWithField,
} from './driver.mjs';

const harness = new Harness('chromium');

const piece = (f) => f.piece.length >= 3;

// Where the game's window lies on the page, in CSS pixels: from the picture
// panel before Start (or the field after it) out to the frame the toolkit
// draws round the window, found as the first rows and columns, going out
// from the panel, that show the screen's own background (the colour of the
// screen's corner, where no window is).
function windowOnPage(img, inner) {
  const white = pic.pixel(img, 0, 0);
  const mid = { x: (inner.left + inner.right) >> 1, y: (inner.top + inner.bottom) >> 1 };
  let left = inner.left, right = inner.right, top = inner.top, bottom = inner.bottom;
  while (left > 0 && pic.pixel(img, left - 1, mid.y) !== white) left--;
  while (right < img.width - 1 && pic.pixel(img, right + 1, mid.y) !== white) right++;
  while (top > 0 && pic.pixel(img, mid.x, top - 1) !== white) top--;
  while (bottom < img.height - 1 && pic.pixel(img, mid.x, bottom + 1) !== white) bottom++;
  const a = Page.toPage(img.box, left - 0.5, top - 0.5);
  const b = Page.toPage(img.box, right + 0.5, bottom + 0.5);
  return { left: a.x, top: a.y, right: b.x, bottom: b.y, px: { left, top, right, bottom } };
}

const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

// What a screen's page must show: the whole window and (on a touch screen)
// every control inside the viewport, the controls clear of the window, no
// scrolling; on a touch screen the window scaled up to use the room, its
// canvases drawn at the scale times the device's ratio.
// A window the game has resized (Start does) stays where it was until the
// screen changes: Centred false skips the centring check.
async function checkLayout(p, screen, win, centred = true) {
  const { viewport } = SCREENS[screen];
  const box = win.img.box;
  const page = await p.page.evaluate(() => ({
    scrollWidth: document.documentElement.scrollWidth,
    scrollHeight: document.documentElement.scrollHeight,
    // Each canvas of the game's windows: its own width in pixels, and
    // the width it shows at in CSS pixels.
    canvases: [...document.querySelectorAll('#screen canvas')]
      .filter((c) => c.getBoundingClientRect().width > 0)
      .map((c) => ({ name: c.closest('[data-name]')?.dataset.name, pixels: c.width, shown: c.getBoundingClientRect().width })),
    zoom: window.visualViewport.scale,
  }));
  assert.ok(page.scrollWidth <= viewport.width && page.scrollHeight <= viewport.height, `the page scrolls: ${JSON.stringify(page)}`);
  assert.equal(page.zoom, 1);
  // A canvas's own pixels are the device's: nothing stretches it. (Before
  // Start no image has pixels, and no canvas shows.)
  for (const c of page.canvases)
    assert.ok(Math.abs(c.pixels - c.shown * box.ratio) <= 1, `${c.name}: a canvas of ${c.pixels} pixels shown ${c.shown * box.ratio} wide`);
  const w = windowOnPage(win.img, win.inner);
  const inside = (r) => r.left >= -0.5 && r.top >= -0.5 && r.right <= viewport.width + 0.5 && r.bottom <= viewport.height + 0.5;
  assert.ok(inside(w), `the window is not wholly on the page: ${JSON.stringify(w)}`);
  // Centred in the room it has.
  const cx = (w.left + w.right) / 2, cy = (w.top + w.bottom) / 2;
  if (centred) {
    assert.ok(Math.abs(cx - (box.left + box.width / 2)) <= 3 * box.scale + 1, `not centred across: ${cx}`);
    assert.ok(Math.abs(cy - (box.top + box.height / 2)) <= 3 * box.scale + 1, `not centred down: ${cy}`);
  }
  const controls = await p.page.locator('.pad button').evaluateAll((buttons) =>
    buttons.map((b) => {
      const r = b.getBoundingClientRect();
      return { key: b.dataset.key, left: r.left, top: r.top, right: r.right, bottom: r.bottom, visible: r.width > 0 && getComputedStyle(b).visibility === 'visible' };
    }),
  );
  if (!SCREENS[screen].hasTouch) {
    assert.equal(box.scale, 1, 'a desktop browser scaled the window');
    assert.ok(controls.every((c) => !c.visible), 'touch controls on a desktop browser with a mouse');
    return w;
  }
  assert.equal(controls.length, 5);
  for (const c of controls) {
    assert.ok(c.visible, `control ${c.key} hidden`);
    assert.ok(inside(c), `control ${c.key} off the page: ${JSON.stringify(c)}`);
    assert.ok(c.right - c.left >= 48 && c.bottom - c.top >= 48, `control ${c.key} smaller than 48 pixels`);
    assert.ok(!overlaps(c, w), `control ${c.key} over the window`);
  }
  // Scaled up to use the screen: the window fills the room the controls
  // leave, across or down (the page prefers a scale at which the device
  // draws whole pixels when that gives up little room); on a phone in
  // portrait the field (16 cells of 16 pixels) then takes at least 85 % of
  // the width. (A tablet in portrait is too tall for that: the window's
  // height bounds it.)
  const room = await p.page.locator('#stage').boundingBox();
  const used = Math.max((w.right - w.left) / room.width, (w.bottom - w.top) / room.height);
  assert.ok(used >= 0.8, `the window uses ${used} of its room`);
  if (screen === 'phone') {
    const field = 256 * box.scale;
    assert.ok(field >= 0.85 * viewport.width, `the field is ${field} of ${viewport.width} pixels wide`);
  }
  return w;
}

// The window before Start, with its panel as the inner rectangle.
async function windowShown(p, step) {
  await p.page.waitForFunction(() => document.body.dataset.scale !== undefined || !document.body.classList.contains('touch'), null, { timeout: WAIT_MS });
  const win = await windowBeforeStart(p, step);
  return { ...win, inner: win.panel };
}

// The field, once it shows, with the image's rectangle as the inner one.
async function fieldShown(p, step, check = piece) {
  const win = await windowWithField(p, step, check);
  const [x, y] = win.field.origin;
  return { ...win, inner: { left: x, top: y, right: x + 254, bottom: y + 359 } };
}

describe('chromium: the page on a touch screen (Chromium only: the other engines emulate no phone and no touch here)', {
  timeout: TEST_MS * 20,
  skip: !ENGINES.includes('chromium') && 'Chromium is not among ZELVORA_ENGINES',
}, () => {
  before(() => harness.start());
  after(() => harness.stop());
  let p;
  beforeEach(() => {
    p = null;
  });
  afterEach(async () => {
    await p?.close();
  });
  const noErrors = () => assert.deepEqual(p.errors, [], 'errors on the console');

  for (const screen of ['phone', 'phone-landscape', 'tablet', 'tablet-landscape', 'desktop-window']) {
    test(`${screen}: the window and the controls fit without scrolling, centred`, { timeout: TEST_MS }, async () => {
      p = await Page.open(harness, `fit-${screen}`, { screen });
      await p.load();
      const win = await windowShown(p, 'shown');
      await checkLayout(p, screen, win);
      await p.shot('page');
      noErrors();
    });
  }

  test('phone: Start by tapping the menu; each control presses its key; a held one repeats', { timeout: TEST_MS }, async () => {
    p = await Page.open(harness, 'controls', { screen: 'phone' });
    await startGame(p);
    // ⏯ stops the clock as Enter does: the field holds still.
    await p.touchControl('Enter');
    let now = (await fieldShown(p, 'paused')).field;
    await p.page.waitForTimeout(1200);
    assert.deepEqual((await fieldShown(p, 'still')).field.piece, now.piece, 'the piece fell with the clock stopped');

    const column = leftmost(now.piece);
    await p.touchControl('ArrowLeft');
    now = (await fieldShown(p, 'left', (f) => piece(f) && leftmost(f.piece) === column - 1)).field;
    await p.touchControl('ArrowRight');
    now = (await fieldShown(p, 'right', (f) => piece(f) && leftmost(f.piece) === column)).field;
    // ↻ turns every piece but the square, as Up does.
    for (let tries = 0; shape(now.piece) === shape([[0, 0], [1, 0], [0, 1], [1, 1]]); tries++) {
      assert.ok(tries < 10, 'only squares came');
      await p.touchControl('ArrowDown', 2500);
      await p.touchControl('Enter');
      await fieldShown(p, 'next', (f) => piece(f) && topRow(f.piece) <= 4);
      await p.touchControl('Enter');
      now = (await fieldShown(p, 'next-paused')).field;
    }
    const before = shape(now.piece);
    await p.touchControl('ArrowUp');
    now = (await fieldShown(p, 'turned', (f) => piece(f) && shape(f.piece) !== before)).field;
    const row = lowest(now.piece);
    await p.touchControl('ArrowDown');
    now = (await fieldShown(p, 'down', (f) => piece(f) && lowest(f.piece) === row + 1)).field;

    // Held, → repeats: the piece goes to the right wall.
    const log0 = (await p.keyLog()).length;
    await p.touchControl('ArrowRight', 1200);
    now = (await fieldShown(p, 'held-right', (f) => piece(f) && Math.max(...f.piece.map((c) => c[0])) === 14)).field;
    const held = (await p.keyLog()).slice(log0);
    assert.ok(held.filter((k) => k.key === 'ArrowRight' && k.repeat).length >= 3, `no repeats: ${JSON.stringify(held)}`);
    assert.ok(held.every((k) => k.key === 'ArrowRight'));

    // ⏯ again continues.
    await p.touchControl('Enter');
    await fieldShown(p, 'running', (f) => piece(f) && lowest(f.piece) > lowest(now.piece));
    // Every control's key is one the keyboard gives: the game's keys, each
    // with the browser's own action prevented, and the page never moved.
    const keys = await p.keyLog();
    assert.deepEqual([...new Set(keys.map((k) => k.key))].sort(), ['ArrowDown', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'Enter']);
    assert.ok(keys.every((k) => k.prevented));
    assert.deepEqual(await p.page.evaluate(() => [window.scrollX, window.scrollY, window.visualViewport.scale]), [0, 0, 1]);
    noErrors();
  });

  test('phone: a whole game from Start to a cleared row, by touch alone', { timeout: TEST_MS * 3 }, async () => {
    p = await Page.open(harness, 'touch-game', { screen: 'phone' });
    await startGame(p);
    await p.touchControl('Enter');
    let cleared = false;
    for (let pieces = 0; !cleared; pieces++) {
      assert.ok(pieces < 30, 'no row cleared in 30 pieces');
      const field = (await fieldShown(p, `piece-${pieces}`)).field;
      const heap = settled(field);
      // Each way the piece turns, seen; then the best place for it.
      const turns = [field.piece];
      for (let t = 1; t < 4; t++) {
        await p.touchControl('ArrowUp');
        turns.push((await fieldShown(p, `piece-${pieces}-turn-${t}`)).field.piece);
      }
      const plan = bestPlace(heap, turns);
      assert.ok(plan, `nowhere to put the piece: ${JSON.stringify(turns)}`);
      // Round again to the chosen turn, across, and down until it lands.
      for (let t = 3; t % 4 !== plan.turn; t++) await p.touchControl('ArrowUp');
      let at = (await fieldShown(p, `piece-${pieces}-turned`, (f) => shape(f.piece) === shape(turns[plan.turn]))).field;
      const target = leftmost(turns[plan.turn]) + plan.shift;
      for (let moves = 0; leftmost(at.piece) !== target; moves++) {
        assert.ok(moves < 20, 'the piece does not go where it should');
        await p.touchControl(leftmost(at.piece) > target ? 'ArrowLeft' : 'ArrowRight');
        at = (await fieldShown(p, `piece-${pieces}-moved`)).field;
      }
      // Down, held, then again until it has landed (no piece's tile left;
      // a busy machine repeats a held key less often); the clock then
      // removes full rows and brings the next piece.
      await p.touchControl('ArrowDown', 2500);
      for (let presses = 0; (await windowWithField(p, `piece-${pieces}-down`)).field.piece.length > 0; presses++) {
        assert.ok(presses < 25, 'the piece does not land');
        await p.touchControl('ArrowDown');
      }
      // ⏯ twice, a moment apart: the clock brings the next piece at its
      // first tick and the second ⏯ holds it near the top. (Waiting for a
      // picture of it before pausing does not do: on a busy machine a
      // picture can take longer than a whole piece's fall.)
      let next = null;
      for (let tries = 0; !next; tries++) {
        assert.ok(tries < 5, 'no next piece came');
        await p.touchControl('Enter');
        await p.page.waitForTimeout(1200);
        await p.touchControl('Enter');
        next = (await windowWithField(p, `piece-${pieces}-next-paused`)).field;
        if (!piece(next)) next = null;
      }
      const after = settled(next);
      if (plan.rows > 0) {
        assert.equal(after.size, heap.size + turns[plan.turn].length - 14 * plan.rows, 'the full row did not go');
        cleared = true;
      } else {
        assert.equal(after.size, heap.size + turns[plan.turn].length, 'the piece did not settle where planned');
      }
    }
    noErrors();
  });

  test('turning the device mid-game keeps the game and its picture', { timeout: TEST_MS }, async () => {
    p = await Page.open(harness, 'rotate', { screen: 'phone' });
    await startGame(p);
    await p.touchControl('Enter');
    const upright = await fieldShown(p, 'portrait');
    await checkLayout(p, 'phone', upright, false);
    await p.page.setViewportSize(SCREENS['phone-landscape'].viewport);
    // Across, the window is scaled down by a fraction, and its cells are no
    // longer whole pixels to read one by one: the window is found from the
    // middle of the canvas out, where it is once centred again.
    await p.page.waitForFunction(() => document.body.dataset.orientation === 'landscape');
    await p.frames();
    const across = await p.view('landscape');
    const middle = { left: across.width >> 1, top: across.height >> 1, right: across.width >> 1, bottom: across.height >> 1 };
    assert.notEqual(pic.pixel(across, middle.left, middle.top), pic.pixel(across, 0, 0), 'no window in the middle of the canvas');
    await checkLayout(p, 'phone-landscape', { img: across, inner: middle });
    await p.page.setViewportSize(SCREENS.phone.viewport);
    const back = await fieldShown(p, 'portrait-again');
    assert.deepEqual(back.field.cells, upright.field.cells, 'the field changed when the device turned');
    await checkLayout(p, 'phone', back);
    // Still the same game: ⏯ continues it.
    await p.touchControl('Enter');
    await fieldShown(p, 'running', (f) => piece(f) && lowest(f.piece) > lowest(upright.field.piece));
    noErrors();
  });

  test('across, at a fraction of a pixel: a moving piece leaves nothing of itself behind', { timeout: TEST_MS }, async () => {
    p = await Page.open(harness, 'no-seams', { screen: 'phone' });
    await startGame(p);
    await p.touchControl('Enter');
    await fieldShown(p, 'paused');
    await p.page.setViewportSize(SCREENS['phone-landscape'].viewport);
    await p.page.waitForFunction(() => document.body.dataset.orientation === 'landscape');
    await p.frames();
    const box = await p.canvasBox();
    assert.notEqual(box.drawn, Math.round(box.drawn), 'a whole number of device pixels to a pixel');
    // Each move repaints only the cells it changed; the page after them
    // must be what the whole window drawn afresh is.
    for (const key of ['ArrowLeft', 'ArrowDown', 'ArrowUp', 'ArrowRight', 'ArrowRight', 'ArrowDown', 'ArrowUp', 'ArrowLeft'])
      await p.touchControl(key);
    const moved = await p.shot('moved');
    await p.page.evaluate(() => window.zelvoraModule.zelvoraFollowScreen());
    await p.frames();
    const afresh = await p.shot('afresh');
    const r = box.ratio;
    let stale = 0;
    for (let y = Math.floor(box.top * r); y < Math.ceil((box.top + box.height) * r); y++)
      for (let x = Math.floor(box.left * r); x < Math.ceil((box.left + box.width) * r); x++)
        stale += pic.pixel(moved, x, y) !== pic.pixel(afresh, x, y) ? 1 : 0;
    assert.equal(stale, 0, `${stale} device pixels left from before the moves`);
    noErrors();
  });

  test('a double tap and a pinch leave the page as it is', { timeout: TEST_MS }, async () => {
    p = await Page.open(harness, 'no-zoom', { screen: 'phone' });
    await p.load();
    await windowShown(p, 'shown');
    const cdp = await p.cdp();
    const box = await p.page.locator('#stage').boundingBox();
    const x = box.x + box.width / 2, y = box.y + 20;
    for (let i = 0; i < 2; i++) {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    }
    await cdp.send('Input.synthesizePinchGesture', { x, y, scaleFactor: 2, gestureSourceType: 'touch' });
    await cdp.send('Input.synthesizeScrollGesture', { x, y, yDistance: 300, gestureSourceType: 'touch' });
    await p.frames();
    assert.deepEqual(await p.page.evaluate(() => [window.scrollX, window.scrollY, window.visualViewport.scale]), [0, 0, 1]);
    noErrors();
  });
});

// ------------------------------------------- playing by plan, for the test

// The settled cells of a field, as "column,row".
function settled(field) {
  const out = new Set();
  for (let r = 2; r <= 19; r++) for (let c = 1; c <= 14; c++) if (field.cells[r][c] === 1) out.add(`${c},${r}`);
  return out;
}

// The best of the places a piece can land, seen in each of its turns
// (absolute cells), dropped straight down after a shift: the most rows
// completed, then the fewest cells left covered in the target row, then
// the most cells in that row, then the lowest. The target is the lowest row
// that is unfinished and can still be finished: one with a gap under a
// settled cell cannot, and aiming at it made the plan stall there, thirty
// pieces with no row cleared in about one game in seventy.
// { turn, shift, rows } or null.
function bestPlace(heap, turns) {
  const full = (set, r) => [...Array(14).keys()].every((i) => set.has(`${i + 1},${r}`));
  const roofed = (c, r) => [...Array(r - 2).keys()].some((k) => heap.has(`${c},${k + 2}`));
  const open = (r) => [...Array(14).keys()].every((i) => heap.has(`${i + 1},${r}`) || !roofed(i + 1, r));
  let target = 19;
  while (target > 2 && (full(heap, target) || !open(target))) target--;
  let best = null;
  turns.forEach((cells, turn) => {
    for (let shift = -14; shift <= 14; shift++) {
      const moved = cells.map(([c, r]) => [c + shift, r]);
      if (moved.some(([c, r]) => c < 1 || c > 14 || heap.has(`${c},${r}`))) continue;
      let drop = 0;
      const free = (d) => moved.every(([c, r]) => r + d <= 19 && !heap.has(`${c},${r + d}`));
      while (free(drop + 1)) drop++;
      const placed = moved.map(([c, r]) => [c, r + drop]);
      const after = new Set(heap);
      placed.forEach(([c, r]) => after.add(`${c},${r}`));
      let rows = 0;
      for (let r = 2; r <= 19; r++) if (full(after, r)) rows++;
      let covered = 0;
      for (let c = 1; c <= 14; c++)
        if (!after.has(`${c},${target}`) && placed.some(([pc, pr]) => pc === c && pr < target)) covered++;
      const inRow = placed.filter(([, r]) => r === target).length;
      const depth = placed.reduce((s, [, r]) => s + r, 0);
      const score = [rows, -covered, inRow, depth];
      if (!best || better(score, best.score)) best = { turn, shift, rows, score };
    }
  });
  return best;
}

function better(a, b) {
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return a[i] > b[i];
  return false;
}
