// The pictures of the page in docs/web.md (docs/web-*.png): a game started
// by tap or click and a few pieces in, on a phone each way up, a tablet and
// a desktop browser, and the phone at device pixel ratios 1, 2 and 3.
//
// Usage: node tests/web/screens.mjs [OUTDIR [FILE...]]   (after make web;
// OUTDIR defaults to docs/, and every picture is made unless FILEs are
// named). Each picture is the page as the device shows it.

import path from 'node:path';
import { GAME, Harness, Page, SCREENS, START, chooseCommand, root, windowBeforeStart } from './driver.mjs';

const out = process.argv[2] || path.join(root, 'docs');
const only = process.argv.slice(3);
const shots = [
  ['web-phone.png', 'phone', {}],
  ['web-phone-landscape.png', 'phone-landscape', {}],
  ['web-tablet.png', 'tablet', {}],
  ['web-desktop.png', 'desktop-window', {}],
  ['web-phone-ratio-1.png', 'phone', { deviceScaleFactor: 1 }],
  ['web-phone-ratio-2.png', 'phone', { deviceScaleFactor: 2 }],
];

const harness = await new Harness().start();
try {
  for (const [file, screen, extra] of shots) {
    if (only.length && !only.includes(file)) continue;
    SCREENS[`${screen}+`] = { ...SCREENS[screen], ...extra };
    const p = await Page.open(harness, `screens-${path.basename(file, '.png')}`, { screen: `${screen}+` });
    await p.load();
    await windowBeforeStart(p, 'before-start');
    await chooseCommand(p, GAME, START, 'start');
    // A few rows down, then held still.
    await p.page.waitForTimeout(2500);
    await p.press('Enter');
    await p.frames();
    await p.page.screenshot({ path: path.join(out, file) });
    console.log(path.join(out, file));
    await p.close();
  }
} finally {
  await harness.stop();
}
