// The page under its Content-Security-Policy, in every engine: the server
// sends the policy the page is written for, exactly, and the game plays
// under it (loaded, started from the menu, keys, a setting, the About
// dialog opened and closed) with nothing refused. What the browser refuses
// it reports as a securitypolicyviolation event, which a script of the
// test's own (put into the page by the gate, as a script of the page's
// origin that the policy allows) keeps in the page's record, and on the
// console (Chromium's and Firefox's protocols tell it here).

import assert from 'node:assert/strict';
import { after, afterEach, before, beforeEach, describe, test } from 'node:test';
import {
  ABOUT, ENGINES, GRID, Harness, Page, SETTINGS, TEST_MS, WAIT_MS, background, chooseCommand, clickBarItem, leftmost,
  lowest, startGame, windowWithField,
} from './driver.mjs';

// The policy the page is written for.
const POLICY =
  "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self' data:; " +
  "font-src 'self'; connect-src 'self'; worker-src 'self'; manifest-src 'self'; object-src 'none'; base-uri 'none'";

// In the page, before its own scripts: each violation the browser reports,
// kept in the tab's record (driver.mjs's RECORDER keeps the console there).
function keepViolations() {
  const KEY = 'zelvora-test-console';
  document.addEventListener(
    'securitypolicyviolation',
    (e) => {
      const text = [
        e.effectiveDirective || e.violatedDirective,
        e.blockedURI || '(no address)',
        e.sourceFile ? `at ${e.sourceFile}:${e.lineNumber}` : '',
        e.sample ? `(${e.sample})` : '',
      ].filter(Boolean).join(' ');
      try {
        const all = JSON.parse(sessionStorage.getItem(KEY) || '[]');
        all.push({ type: 'violation', text });
        sessionStorage.setItem(KEY, JSON.stringify(all));
      } catch {
        // Storage refused: nothing to keep it in.
      }
    },
    true,
  );
}

// What an engine says on its console of its policy.
const ABOUT_POLICY = /Content[- ]Security[- ]Policy|Refused to/i;

const piece = (f) => f.piece.length >= 3;

for (const engine of ENGINES)
describe(`${engine}: the page under its Content-Security-Policy`, { timeout: TEST_MS * 3 }, () => {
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

  const violations = async () => (await p.recorded()).filter((m) => m.type === 'violation').map((m) => m.text);
  // Chromium tells a violation as a console error, Firefox as an error of
  // the page's; WebKit's WebDriver tells neither.
  const policyMessages = () =>
    [...p.messages.map((m) => `${m.type}: ${m.text}`), ...p.errors].filter((t) => ABOUT_POLICY.test(t));

  test('comes with the policy it is written for, and plays under it with nothing refused', { timeout: TEST_MS * 2 }, async () => {
    p = await Page.open(harness, 'policy', { initScript: keepViolations, serviceWorkers: 'allow' });
    await p.load();
    // The header the page's document came with, as the server sent it.
    const page = harness.gate.documents.find((d) => d.status === 200);
    assert.ok(page, 'the page\'s document was never answered');
    assert.ok('content-security-policy' in page.headers, `the page came with no Content-Security-Policy header (${Object.keys(page.headers).join(', ')})`);
    assert.equal(page.headers['content-security-policy'], POLICY, 'the page came with another policy');

    await startGame(p);
    await p.press('Enter');
    const win = await windowWithField(p, 'paused', piece);
    const column = leftmost(win.field.piece);
    await p.press('ArrowLeft');
    await windowWithField(p, 'left', (f) => piece(f) && leftmost(f.piece) === column - 1);
    await p.press('ArrowUp');
    const row = lowest((await windowWithField(p, 'up', piece)).field.piece);
    await p.press('ArrowDown');
    const down = await windowWithField(p, 'down', (f) => piece(f) && lowest(f.piece) > row);

    // About, opened from the menu bar and closed with its button.
    await clickBarItem(p, ABOUT);
    const button = await p.waitFor(
      () => {
        const b = [...document.querySelectorAll('#screen .form[role="dialog"] button')].find(
          (e) => e.textContent.trim() === '关闭',
        );
        const r = b && b.getBoundingClientRect();
        if (!r || !(r.width > 0)) return null;
        const x = r.left + r.width / 2, y = r.top + r.height / 2;
        return b.contains(document.elementFromPoint(x, y)) ? { x, y } : null;
      },
      undefined,
      { what: 'no About dialog with its button 关闭 to click' },
    );
    await p.view('about');
    await p.touchOrClick(button.x, button.y);
    await p.away();
    await p.waitFor(
      () =>
        ![...document.querySelectorAll('#screen .form[role="dialog"]')].some(
          (d) => !d.hidden && d.getBoundingClientRect().width > 0 && getComputedStyle(d).visibility === 'visible',
        ),
      undefined,
      { what: 'the About dialog did not close' },
    );
    // The field shows again as it was.
    const same = JSON.stringify(down.field.cells);
    await windowWithField(p, 'about-closed', (f) => JSON.stringify(f.cells) === same);

    await chooseCommand(p, SETTINGS, GRID, 'grid');
    await windowWithField(p, 'grid', (f) => background(f).every((c) => c === 'grid'));

    assert.deepEqual(await violations(), [], 'the browser refused what the page did');
    assert.deepEqual(policyMessages(), [], 'the console tells of the policy');
    assert.deepEqual(await p.errorsSeen(), [], 'errors on the console');

    // The policy holds, and what it refuses is seen: an inline script put
    // into the page is refused, and reported.
    await p.evaluate(() => {
      const s = document.createElement('script');
      s.textContent = 'window.zelvoraInlineRan = true;';
      document.head.append(s);
    });
    await p.waitFor(
      () => JSON.parse(sessionStorage.getItem('zelvora-test-console') || '[]').some((m) => m.type === 'violation'),
      undefined,
      { timeout: WAIT_MS, what: 'an inline script was not reported as refused' },
    );
    assert.equal(await p.evaluate(() => window.zelvoraInlineRan === true), false, 'an inline script ran');
    const refused = await violations();
    assert.equal(refused.length, 1, `refused: ${refused}`);
    assert.match(refused[0], /^script-src/);
    if (engine !== 'webkit') {
      // Told as an event from the browser, which may come a moment after.
      for (const end = Date.now() + WAIT_MS; policyMessages().length === 0 && Date.now() < end; ) await p.sleep(100);
      assert.notDeepEqual(policyMessages(), [], 'the refused script was not told of');
    }
  });
});
