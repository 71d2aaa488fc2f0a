// The canvas skips work that would not change a pixel and reports only what
// changed. Over whole played games, these shortcuts must draw exactly what
// plain drawing draws, and the report must cover every pixel that changed.
#include <gtest/gtest.h>

#include <QImage>
#include <random>

#include "BoardFixture.h"

namespace {

struct Player {
  std::unique_ptr<TDispGroup> g;
  TBitmap image;

  Player(const TBitmap* sheet, bool plain, std::uint64_t seed) {
    g = std::make_unique<TDispGroup>(sheet, 1, 2, 15, 20);
    g->rng.SetSeed(seed);
    g->rng.Script({0, 0});  // an upright bar first, for the shaft below
    g->newdiamond();
    // A heap with a shaft down the middle, so that pieces soon fill rows.
    for (int r = 8; r <= 19; ++r)
      for (int c = 1; c <= 14; ++c) g->board[r][c] = c == 8 ? 0 : 1;
    image.SetSize(255, 360);  // the window's image is larger than the field
    image.Canvas()->SetPlain(plain);
    g->canvas = image.Canvas();
    TCanvas* c = image.Canvas();
    c->FillRect(Rect(0, 0, c->Width(), c->Height()));
    g->drawwalls();
    g->drawboard(1);
    g->drawdiamond();
    g->setrunning(true);
  }

  void Apply(int op) {
    constexpr std::uint16_t keys[] = {32, 37, 38, 39, 40, 40, 13};
    if (op < 14) {
      g->tick(nullptr);
    } else if (op < 21) {
      g->keydown(keys[op - 14]);
    } else if (op == 21) {
      g->setgrid(!g->showgrid);
    } else if (op == 22) {
      g->restart();
    } else if (!g->getrunning()) {
      g->setrunning(true);  // go on after a loss or a pause
    }
  }
};

// The bounding box of the pixels where two pictures differ.
TRect Difference(const QImage& a, const QImage& b) {
  TRect box{};
  for (int y = 0; y < a.height(); ++y) {
    const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      if (pa[x] != pb[x]) {
        if (box.IsEmpty()) box = Rect(x, y, x + 1, y + 1);
        box = Rect(std::min(box.Left, x), std::min(box.Top, y),
                   std::max(box.Right, x + 1), std::max(box.Bottom, y + 1));
      }
  }
  return box;
}

bool Covers(const TRect& outer, const TRect& inner) {
  return inner.IsEmpty() ||
         (outer.Left <= inner.Left && outer.Top <= inner.Top &&
          outer.Right >= inner.Right && outer.Bottom >= inner.Bottom);
}

TEST(CanvasShortcuts, DrawExactlyWhatPlainDrawingDrawsAndReportEveryChange) {
  const auto sheet = LoadSheet();
  int score = 0;
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    Player quick(sheet.get(), false, seed);
    Player plain(sheet.get(), true, seed);
    std::mt19937 ops(unsigned(seed) * 7919u);
    QImage before = quick.image.Canvas()->Snapshot();
    quick.image.Canvas()->TakeChanged();
    for (int step = 0; step < 800; ++step) {
      // The bar drops straight down the shaft first; then anything goes.
      const int op = step < 20 ? 0 : int(ops() % 24);
      quick.Apply(op);
      plain.Apply(op);
      const QImage now = quick.image.Canvas()->Snapshot();
      ASSERT_EQ(now, plain.image.Canvas()->Snapshot()) << "step " << step;
      ASSERT_TRUE(Covers(quick.image.Canvas()->TakeChanged(), Difference(before, now)))
          << "step " << step << ", operation " << op;
      before = now;
    }
    score += quick.g->score;
  }
  EXPECT_GT(score, 0) << "the games cleared rows";
}

}  // namespace
