// Reading the page's screenshots: where the game's window and its menu bar
// show, and whether the captions are drawn, from the pixels alone (what the
// player sees, whatever the elements say). A picture is pngjs's
// { width, height, data } with four bytes a pixel.

// The grey a colour shows as (as Qt's qGray weighs it).
export function grey(r, g, b) {
  return (r * 11 + g * 16 + b * 5) >> 5;
}

export function pixel(img, x, y) {
  const i = (y * img.width + x) * 4;
  return (img.data[i] << 16) | (img.data[i + 1] << 8) | img.data[i + 2];
}

// Black text on the light menu bar and menus.
export function ink(img, x, y) {
  const i = (y * img.width + x) * 4;
  return grey(img.data[i], img.data[i + 1], img.data[i + 2]) < 110;
}

// Runs of true values in flags, as [first, last] pairs, joined across gaps
// of at most gap.
export function runs(flags, gap) {
  const out = [];
  flags.forEach((on, i) => {
    if (!on) return;
    const last = out[out.length - 1];
    if (last && i - last[1] <= gap + 1) last[1] = i;
    else out.push([i, i]);
  });
  return out;
}

// The empty picture area of the main window before Start: the largest
// rectangle of one colour (the panel's face) around the page's centre,
// which the window is centred on. { left, top, right, bottom, face }, the
// edges inclusive, or null when the centre's colour does not fill a
// rectangle there.
export function facePanel(img) {
  const cx = img.width >> 1, cy = img.height >> 1;
  const face = pixel(img, cx, cy);
  let left = cx, right = cx, top = cy, bottom = cy;
  while (left > 0 && pixel(img, left - 1, cy) === face) left--;
  while (right < img.width - 1 && pixel(img, right + 1, cy) === face) right++;
  while (top > 0 && pixel(img, cx, top - 1) === face) top--;
  while (bottom < img.height - 1 && pixel(img, cx, bottom + 1) === face) bottom++;
  for (let y = top; y <= bottom; y++)
    for (let x = left; x <= right; x++)
      if (pixel(img, x, y) !== face) return null;
  return { left, top, right, bottom, face };
}

// The menu bar above a picture area whose top-left pixel is (left, top)
// and which is at least 250 pixels wide (the panel's 1-pixel frame lies
// between the two). Its rows are those above the frame whose right part
// (clear of the captions) is one plain colour; its items are the runs of
// ink in those rows, split at gaps wider than 6 pixels.
// { top, bottom, items: [{ left, right, top, bottom }] }.
export function menuBar(img, left, top) {
  const plainFrom = left + 200, plainTo = left + 248;
  const plain = (y) => {
    const c = pixel(img, plainFrom, y);
    for (let x = plainFrom; x <= plainTo; x++) if (pixel(img, x, y) !== c) return false;
    return true;
  };
  // Between the bar and the picture lie the panel's frame and maybe a line
  // of the bar's own: the bar is the first plain band at least 8 rows high
  // above the picture.
  const colour = (y) => pixel(img, plainFrom, y);
  let barTop = -1, barBottom = -1;
  for (let y = top - 2; y > top - 6 && barTop < 0; y--) {
    if (!plain(y)) continue;
    let t = y;
    while (t > 0 && plain(t - 1) && colour(t - 1) === colour(y)) t--;
    if (y - t + 1 >= 8) [barTop, barBottom] = [t, y];
  }
  if (barTop < 0) return null;
  const from = left, to = Math.min(img.width - 1, left + 250);
  const columns = [];
  for (let x = from; x <= to; x++) {
    let any = false;
    for (let yy = barTop; yy <= barBottom && !any; yy++) any = ink(img, x, yy);
    columns.push(any);
  }
  const items = runs(columns, 6).map(([a, b]) => {
    let t = barBottom, bt = barTop;
    for (let x = from + a; x <= from + b; x++)
      for (let yy = barTop; yy <= barBottom; yy++)
        if (ink(img, x, yy)) {
          t = Math.min(t, yy);
          bt = Math.max(bt, yy);
        }
    return { left: from + a, right: from + b, top: t, bottom: bt };
  });
  return { top: barTop, bottom: barBottom, items };
}

// The ink of a rectangle as a string of 0s and 1s, trimmed to the ink's
// own bounding box: two pictures of one glyph give the same string.
export function inkMask(img, r) {
  let l = r.right, t = r.bottom, rt = r.left, b = r.top;
  for (let y = r.top; y <= r.bottom; y++)
    for (let x = r.left; x <= r.right; x++)
      if (ink(img, x, y)) {
        l = Math.min(l, x);
        rt = Math.max(rt, x);
        t = Math.min(t, y);
        b = Math.max(b, y);
      }
  if (l > rt) return { box: null, mask: '' };
  let mask = '';
  for (let y = t; y <= b; y++) {
    for (let x = l; x <= rt; x++) mask += ink(img, x, y) ? '1' : '0';
    mask += '\n';
  }
  return { box: { left: l, top: t, right: rt, bottom: b }, mask };
}

// Whether the rectangle holds a drawn character rather than nothing or the
// box a font draws for a character it lacks: ink, and ink inside its own
// bounding box, not only on its outline.
export function glyph(img, r) {
  const { box } = inkMask(img, r);
  if (!box || box.right - box.left < 4 || box.bottom - box.top < 4)
    return { ok: false, why: 'no ink' };
  let inside = 0;
  for (let y = box.top + 2; y <= box.bottom - 2; y++)
    for (let x = box.left + 2; x <= box.right - 2; x++) inside += ink(img, x, y);
  return inside > 0 ? { ok: true } : { ok: false, why: 'an empty box' };
}

// The bounding box of the pixels that differ between two pictures of the
// same size, below row minY; null when none do.
export function changed(a, b, minY = 0) {
  let l = a.width, t = a.height, r = -1, bt = -1;
  for (let y = minY; y < a.height; y++)
    for (let x = 0; x < a.width; x++) {
      const i = (y * a.width + x) * 4;
      if (a.data[i] !== b.data[i] || a.data[i + 1] !== b.data[i + 1] || a.data[i + 2] !== b.data[i + 2]) {
        l = Math.min(l, x);
        r = Math.max(r, x);
        t = Math.min(t, y);
        bt = Math.max(bt, y);
      }
    }
  return r < 0 ? null : { left: l, top: t, right: r, bottom: bt };
}
