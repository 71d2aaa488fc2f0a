// The engine's hot paths, timed on a real canvas the size of the field:
// plain timings for finding hot spots (what a player feels is measured by
// bench_window against bare Qt).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <chrono>
#include <memory>

#include "engine/Udiamonds.h"

namespace {

constexpr int kWidth = 256, kHeight = 336;

using Clock = std::chrono::steady_clock;

// A board on a canvas the size of the field, painted as the window paints
// it, with rows 5 ... 19 filled but for one hole each.
struct Heap {
  std::unique_ptr<TBitmap> sheet = std::make_unique<TBitmap>();
  std::unique_ptr<TDispGroup> g;
  TBitmap image;

  Heap() {
    sheet->LoadFromResourceID(101);
    g = std::make_unique<TDispGroup>(sheet.get(), 1, 2, 15, 20);
    image.SetSize(kWidth, kHeight);
    g->canvas = image.Canvas();
    for (int r = 5; r <= 19; ++r)
      for (int c = 1; c <= 14; ++c) g->board[r][c] = c == 1 + r % 14 ? 0 : 1;
    Place(4, 7, 2);  // a T: its empty bottom row passes over the heap
    TCanvas* cv = image.Canvas();
    cv->FillRect(Rect(0, 0, kWidth, kHeight));
    g->drawwalls();
    g->drawboard(1);
    g->drawdiamond();
  }
  void Place(int kind, int x, int y) {
    TDiamonds& d = *g->diamond;
    d.kind = kind;
    d.cells = shapes[kind];
    d.x = x;
    d.y = y;
    d.tile = 6;
    d.active = 1;
  }
};

template <class F>
void Timed(benchmark::State& state, F&& f) {
  const auto t0 = Clock::now();
  f();
  const auto t1 = Clock::now();
  state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
}

void SteadyTick(benchmark::State& state) {
  Heap h;
  for (auto _ : state) {
    Timed(state, [&] { h.g->tick(nullptr); });
    // Put the piece back where it started, outside the timing.
    h.g->erasediamond();
    h.g->diamond->y = 2;
    h.g->drawdiamond();
  }
  if (h.g->diamond->active != 1) state.SkipWithError("the piece landed");
}

void LandingTick(benchmark::State& state) {
  Heap h;
  // Rows 17 ... 19 lack only column 8, where an upright bar lands.
  for (int r = 17; r <= 19; ++r)
    for (int c = 1; c <= 14; ++c) h.g->board[r][c] = c == 8 ? 0 : 1;
  h.Place(1, 7, 17);
  TCanvas* cv = h.image.Canvas();
  cv->FillRect(Rect(0, 0, kWidth, kHeight));
  h.g->drawwalls();
  h.g->drawboard(1);
  h.g->drawdiamond();
  const auto board = h.g->board;
  const auto piece = *h.g->diamond;
  h.g->rng.SetSeed(7);
  for (auto _ : state) {
    Timed(state, [&] { h.g->tick(nullptr); });
    if (h.g->score % 45 != 0) state.SkipWithError("not three rows");
    // Paint the field afresh, as the window does for a new board.
    h.g->board = board;
    *h.g->diamond = piece;
    cv->FillRect(Rect(0, 0, kWidth, kHeight));
    h.g->drawwalls();
    h.g->drawboard(1);
    h.g->drawdiamond();
  }
}

void DrawBoard(benchmark::State& state) {
  Heap h;
  for (auto _ : state) Timed(state, [&] { h.g->drawboard(1); });
}

void GridOn(benchmark::State& state) {
  Heap h;
  for (auto _ : state) {
    Timed(state, [&] { h.g->setgrid(true); });
    h.g->setgrid(false);
  }
}

void GridOff(benchmark::State& state) {
  Heap h;
  for (auto _ : state) {
    h.g->setgrid(true);
    Timed(state, [&] { h.g->setgrid(false); });
  }
}

BENCHMARK(SteadyTick)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(LandingTick)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(DrawBoard)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(GridOn)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(GridOff)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
