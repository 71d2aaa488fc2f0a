// What the page says when the game cannot run or stops, in every engine:
// each failure with its own heading and words, in Chinese with the English
// beside it, and a button to try again where that can help; and the
// program's report of an error it survived, over the game, which goes on
// once it is dismissed.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, afterEach, before, beforeEach, describe, test } from 'node:test';
import * as pic from './picture.mjs';
import {
  ENGINES, Harness, LOAD_MS, Page, TEST_MS, WAIT_MS, copyPage, leftmost, startGame, webDir, windowBeforeStart,
  windowWithField,
} from './driver.mjs';

// The failure on the page: its kind, what it says, whether it offers to
// try again, and whether the words are drawn (not a blank section).
async function failure(p) {
  await p.waitForState('failed', LOAD_MS);
  await p.waitVisible('#failed');
  const seen = await p.evaluate(() => ({
    kind: document.body.dataset.failure,
    title: document.getElementById('failed-title').textContent,
    titleEn: document.getElementById('failed-title-en').textContent,
    text: document.getElementById('failed-text').textContent,
    textEn: document.getElementById('failed-text-en').textContent,
    detail: document.getElementById('detail').textContent,
    retry: !document.getElementById('retry').hidden,
  }));
  assert.ok(!(await p.visible('#loading')));
  assert.ok(!(await p.visible('#ended')));
  assert.ok(await p.evaluate(() => getComputedStyle(document.getElementById('screen')).visibility === 'hidden'));
  const img = await p.shot(`failed-${seen.kind}`);
  const box = await p.box('#failed-title');
  let ink = 0;
  for (let y = Math.floor(box.y); y < box.y + box.height; y++)
    for (let x = Math.floor(box.x); x < box.x + box.width; x++) ink += pic.ink(img, x, y) ? 1 : 0;
  assert.ok(ink > 50, 'the heading is not drawn');
  return seen;
}

// Each way the page can fail before the game runs: how to bring it about,
// and what the page must then say.
const beforeRunning = [
  {
    kind: 'no-wasm',
    why: /WebAssembly/,
    init: () => delete window.WebAssembly,
  },
  {
    kind: 'no-canvas',
    why: /canvas|draw|画布|绘图/i,
    init: () => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === '2d' ? null : get.call(this, kind, ...rest);
      };
    },
  },
  {
    kind: 'download',
    why: /connection|网络/,
    // The server answers the page but not the program: the connection
    // drops.
    route: [/^\/zelvora\.wasm$/, 'abort'],
    detail: /zelvora\.wasm/,
  },
  {
    kind: 'download',
    why: /connection|网络/,
    route: [/^\/zelvora\.js$/, { status: 503, body: 'gone' }],
    detail: /zelvora\.js/,
  },
];

for (const engine of ENGINES)
describe(`${engine}: the page says what went wrong`, { timeout: TEST_MS * 12 }, () => {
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

  const headings = new Map();
  for (const c of beforeRunning) {
    test(`${c.kind}${c.detail ? ` (${c.detail.source})` : ''}: its own heading and words`, { timeout: TEST_MS }, async () => {
      p = await Page.open(harness, `fail-${c.kind}`, { initScript: c.init });
      if (c.route) harness.gate.route(...c.route);
      await p.goto();
      const seen = await failure(p);
      assert.equal(seen.kind, c.kind);
      assert.match(seen.title + seen.titleEn + seen.text + seen.textEn, c.why);
      assert.match(seen.title, /\p{Script=Han}/u, 'no Chinese heading');
      assert.match(seen.titleEn, /[A-Za-z]{4}/, 'no English heading');
      if (c.detail) assert.match(seen.detail, c.detail, 'the detail does not name what failed');
      assert.equal(seen.retry, c.kind === 'download', 'trying again is offered where it cannot help, or not where it can');
      if (headings.has(seen.title)) assert.equal(headings.get(seen.title), c.kind, 'two failures share a heading');
      headings.set(seen.title, c.kind);
    });
  }

  test('the canvas check leaves nothing behind: the game\'s canvases are the only ones, and it makes no WebGL context', { timeout: TEST_MS }, async () => {
    // Every canvas given a context, and the kinds asked for.
    p = await Page.open(harness, 'canvas-check', {
      initScript: () => {
        window.contexts = { canvases: [], kinds: [] };
        const get = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          window.contexts.kinds.push(kind);
          if (!window.contexts.canvases.includes(this)) window.contexts.canvases.push(this);
          return get.call(this, kind, ...rest);
        };
      },
    });
    // Started, so that the field's canvas has been drawn on.
    await startGame(p);
    const seen = await p.evaluate(() => {
      const game = (c) => !!c.closest('#screen .image');
      return {
        kinds: [...new Set(window.contexts.kinds)],
        // Canvases in the document that are no image's of the game.
        stray: [...document.querySelectorAll('canvas')].filter((c) => !game(c)).map((c) => c.outerHTML),
        // The game's canvases drawn on.
        drawn: window.contexts.canvases.filter((c) => c.isConnected && game(c)).length,
      };
    });
    assert.deepEqual(seen.kinds, ['2d'], 'a context other than a 2D one was asked for');
    assert.deepEqual(seen.stray, [], 'a canvas that is no image of the game\'s is in the document');
    assert.ok(seen.drawn >= 1, 'the field\'s canvas was never drawn on');
  });

  // How the program stops on an error it cannot go on from, and what the
  // page must then name: its own abort (a failed check), and a C++
  // exception that escaped it (thrown to the page as a number). A trap, a
  // rejected RuntimeError, is played in page.test.mjs.
  const stops = [
    {
      how: 'its abort',
      stop: () => setTimeout(() => window.zelvoraModule.abort('a test stopped the program'), 0),
      detail: /a test stopped the program/,
    },
    { how: 'an exception that escaped it', stop: () => void Promise.reject(7001), detail: /7001/ },
  ];
  for (const [i, c] of stops.entries()) {
    test(`a program that stops on ${c.how} says so with its reason${i ? '' : ', and offers to reload'}`, { timeout: TEST_MS }, async () => {
      p = await Page.open(harness, `stopped-${i}`);
      await p.load();
      await windowBeforeStart(p, 'before');
      await p.evaluate(c.stop);
      const seen = await failure(p);
      assert.equal(seen.kind, 'stopped');
      assert.match(seen.detail, c.detail);
      assert.ok(seen.retry);
      if (i) return;
      await p.navigation(() => p.clickOn('#retry'));
      await p.waitForState('running');
      await windowBeforeStart(p, 'reloaded');
    });
  }

  test('a canvas whose context the browser takes back and restores is drawn again, and the game goes on', { timeout: TEST_MS }, async () => {
    p = await Page.open(harness, 'context-restored');
    let win = await startGame(p);
    await p.press('Enter');
    win = await windowWithField(p, 'paused');
    // What a browser does to a 2D canvas it takes the context of: its
    // pixels cleared, 'contextlost', then once it gives the context back
    // 'contextrestored', with nothing drawn. The field is the main
    // window's Image1.
    const cleared = await p.evaluate(() => {
      const c = document.querySelector('#screen .form[role="application"] .image[data-name="Image1"] canvas');
      if (!c) return false;
      c.getContext('2d').clearRect(0, 0, c.width, c.height);
      c.dispatchEvent(new Event('contextlost', { cancelable: true }));
      return true;
    });
    assert.ok(cleared, 'no canvas in the main window\'s Image1');
    await p.frames();
    await p.view('lost');
    // Lost, it is no failure.
    assert.equal(await p.state(), 'running');
    assert.ok(!(await p.visible('#failed')), 'the page shows a failure for a lost context');
    await p.evaluate(() =>
      document
        .querySelector('#screen .form[role="application"] .image[data-name="Image1"] canvas')
        .dispatchEvent(new Event('contextrestored')),
    );
    const again = await windowWithField(p, 'restored', (f) => f.fresh && f.piece.length >= 3);
    assert.deepEqual(again.field.cells, win.field.cells, 'the field is not drawn as it was');
    assert.equal(await p.state(), 'running');
    // The game goes on: a key moves the piece.
    const column = leftmost(win.field.piece);
    await p.press('ArrowLeft');
    await windowWithField(p, 'left', (f) => f.piece.length >= 3 && leftmost(f.piece) === column - 1);
    assert.deepEqual(await p.errorsSeen(), []);
  });

  test('an error the program survives shows in the page\'s box, and the game goes on once it is dismissed', { timeout: TEST_MS }, async () => {
    p = await Page.open(harness, 'error-box');
    let win = await startGame(p);
    await p.press('Enter');
    win = await windowWithField(p, 'paused');
    // What the program hands the page for an error it caught.
    await p.evaluate(() => window.zelvoraError('Resource 101 was not found.'));
    await p.waitVisible('#error');
    assert.equal(await p.evaluate(() => document.getElementById('error-text').textContent), 'Resource 101 was not found.');
    await p.shot('box-shown');
    // While it shows, no key reaches the game: not Left, and not the Enter
    // that dismisses the box (it would continue the game).
    const column = leftmost(win.field.piece);
    await p.key('ArrowLeft');
    await p.key('Enter');
    await p.waitVisible('#error', false);
    assert.equal(await p.state(), 'running');
    await p.sleep(1200);
    assert.deepEqual((await windowWithField(p, 'box-gone')).field.piece, win.field.piece, 'a key reached the game behind the box');
    assert.equal(leftmost(win.field.piece), column);
    await p.press('ArrowLeft');
    await windowWithField(p, 'left', (f) => f.piece.length >= 3 && leftmost(f.piece) === column - 1);
  });
});

// The page with a program that throws from its key handler
// (throwing_main.cpp, built beside the game) in the game's place.
function throwingPage() {
  const built = path.join(path.dirname(webDir), 'throwing');
  assert.ok(fs.existsSync(path.join(built, 'zelvora.wasm')), `no ${built}/zelvora.wasm: build the target zelvora_throwing`);
  const dir = copyPage();
  for (const name of ['zelvora.js', 'zelvora.wasm']) {
    fs.copyFileSync(path.join(built, name), path.join(dir, name));
    for (const suffix of ['.br', '.gz']) fs.rmSync(path.join(dir, name + suffix), { force: true });
  }
  return dir;
}

for (const engine of ENGINES)
describe(`${engine}: an error thrown in the running program`, { timeout: TEST_MS * 2 }, () => {
  const thrower = new Harness(engine);
  let dir;
  before(async () => {
    dir = throwingPage();
    await thrower.start(dir);
  });
  after(async () => {
    await thrower.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  test('is caught as on the desktop: the page shows it, and the program goes on to the next', { timeout: TEST_MS }, async () => {
    const p = await Page.open(thrower, 'thrown');
    try {
      await p.load();
      // A click in the window, once it shows, makes it the active one, as
      // a player's does.
      await p.waitFor(() => window.zelvoraModule.zelvoraWindowSize() !== null, undefined, { what: 'no window' });
      await p.frames();
      const c = await p.canvasBox();
      await p.mouseClick(c.left + c.width / 2, c.top + c.height / 2);
      await p.frames();
      for (const n of [1, 2]) {
        await p.key('a');
        await p.waitVisible('#error');
        assert.equal(await p.evaluate(() => document.getElementById('error-text').textContent), `key ${n} threw`);
        assert.equal(await p.state(), 'running', 'the program stopped on an error it catches');
        await p.key('Enter');
        await p.waitVisible('#error', false);
      }
      assert.deepEqual(await p.errorsSeen(), []);
    } finally {
      await p.close();
    }
  });
});
