// The bench's arithmetic on small records of a page (node --test bench/web).
import assert from 'node:assert/strict';
import test from 'node:test';
import { keysToScreen, median, percentile } from './stats.mjs';

test('key to screen: each key to the end of the frame after its first draw', async (t) => {
  // One key at a time: keydown timeStamp 100, had at 101; the cases differ
  // in the draws and frames that follow.
  const cases = [
    {
      name: 'drawn in the key task, shown by the next frame',
      draws: [102], frames: [110], starts: [108],
      want: { time: 10, input: 1, handle: 1, wait: 6, draw: 2 },
    },
    {
      name: 'drawn inside an animation frame callback: no wait',
      draws: [109], frames: [112], starts: [108],
      want: { time: 12, input: 1, handle: 8, wait: 0, draw: 3 },
    },
    {
      name: "a frame that ended before the draw is not the key's",
      draws: [104], frames: [103, 120], starts: [102, 118],
      want: { time: 20, input: 1, handle: 3, wait: 14, draw: 2 },
    },
    {
      name: 'a draw before the page had the key (the clock) is not its draw',
      draws: [100.5, 105], frames: [101.5, 117], starts: [101, 116],
      want: { time: 17, input: 1, handle: 4, wait: 11, draw: 1 },
    },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const r = keysToScreen({ keys: [100], had: [101], moved: '1', ...c });
      assert.deepEqual(r, {
        times: [c.want.time],
        legs: { input: [c.want.input], handle: [c.want.handle], wait: [c.want.wait], draw: [c.want.draw] },
        unmoved: 0, lost: 0,
      });
    });
  }
});

test('key to screen: keys that moved nothing, or were never shown, are counted apart', () => {
  const r = keysToScreen({
    keys: [100, 200, 300, 2000], had: [101, 201, 301, 2001], moved: '1011',
    // The first key's draw and frame; none after the third's but a frame
    // more than a second later; the fourth drawn with no frame after it.
    draws: [102, 1400, 2002], frames: [110, 1410], starts: [108, 1408],
  });
  assert.deepEqual(r.times, [10]);
  assert.equal(r.unmoved, 1);
  assert.equal(r.lost, 2);
});

test('median and nearest-rank percentiles', () => {
  for (const [v, m, p90, p99] of [
    [[3, 1, 2], 2, 3, 3],
    [[4, 1, 3, 2], 2.5, 4, 4],
    [Array.from({ length: 100 }, (_, i) => 100 - i), 50.5, 90, 99],
  ]) {
    assert.equal(median(v), m);
    assert.equal(percentile(v, 90), p90);
    assert.equal(percentile(v, 99), p99);
  }
  assert.ok(Number.isNaN(median([])) && Number.isNaN(percentile([], 50)));
});
