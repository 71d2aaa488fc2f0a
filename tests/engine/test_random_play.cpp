// Random play on real canvases: many seeded runs of random keys, ticks,
// restarts and settings, checking the invariants of Invariants.h after every
// operation.
//
// ZELVORA_RANDOM_PLAY_OPS sets the number of operations (default 100000,
// shared out over the runs; the sanitizers' build plays fewer, each of them
// several times slower); ZELVORA_RANDOM_PLAY_RUN=n plays run n alone, to
// reproduce a fault.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <vector>

#include "RandomPlay.h"

namespace {

constexpr int kRuns = 48;
constexpr long kDefaultOps = 100000;
// From this many operations on, the runs together reach every state the
// invariants are about (measured: 10000 already do).
constexpr long kCoverageOps = 20000;

long EnvNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atol(v) : fallback;
}

// Most runs play the game as the window sets it up; every eighth run of
// each remaining kind takes another sheet, a canvas that cuts the field off,
// or a small field of other bounds.
play::TSetup SetupFor(int run) {
  play::TSetup s;
  s.seed = 7000 + std::uint64_t(run);
  switch (run % 8) {
    case 5:
      s.sheet = 1 + run / 8 % 4;
      break;
    case 6:
      s.canvasExtraWidth = run % 3 == 0 ? 24 : -37;
      s.canvasExtraHeight = run % 3 == 0 ? 9 : -50;
      break;
    case 7:
      s.left = 1 + run % 2;
      s.top = 1 + run % 3;
      s.right = s.left + 3 + run % 9;
      s.bottom = s.top + 3 + run % 13;
      break;
    default:
      break;
  }
  return s;
}

// Random bytes for the player: a run of play decided by the seed.
std::vector<std::uint8_t> Bytes(std::uint64_t seed, std::size_t n) {
  std::mt19937_64 rng(seed);
  std::vector<std::uint8_t> bytes(n);
  for (auto& b : bytes) b = std::uint8_t(rng());
  return bytes;
}

TEST(RandomPlay, EveryOperationKeepsBoardPieceScoreClockAndCanvasSound) {
  const long total = EnvNumber("ZELVORA_RANDOM_PLAY_OPS", kDefaultOps);
  const long only = EnvNumber("ZELVORA_RANDOM_PLAY_RUN", -1);
  const long perRun = std::max(1L, total / kRuns);
  play::TCoverage all;
  for (int run = 0; run < kRuns; ++run) {
    if (only >= 0 && run != only) continue;
    const play::TSetup setup = SetupFor(run);
    SCOPED_TRACE("run " + std::to_string(run) + ": " + setup.Text());
    play::TPlayer player(setup);
    // Far more bytes than the run needs: it stops at its share of ops.
    const auto bytes = Bytes(setup.seed, std::size_t(perRun) * 4);
    play::TBytes source(bytes.data(), bytes.size());
    const std::string fault = player.Play(source, perRun);
    all.Add(player.coverage);
    ASSERT_TRUE(fault.empty())
        << fault << "ZELVORA_RANDOM_PLAY_RUN=" << run << " reproduces it";
  }
  std::cout << "[ random play ] " << all.Text() << "\n";

  // The play reached every state the invariants are about.
  if (only < 0 && total >= kCoverageOps) {
    EXPECT_GE(all.ops, total - kRuns);
    EXPECT_GT(all.tickLandings, 0);
    EXPECT_GT(all.keyLandings, 0);
    for (int rows = 1; rows <= 3; ++rows)
      EXPECT_GT(all.rowsRemoved[rows], 0) << rows << " rows in one tick";
    EXPECT_GT(all.topRowRemoved, 0);
    EXPECT_GT(all.losses, 0);
    EXPECT_GT(all.lostTicks, 0);
    EXPECT_GT(all.lostWritten, 0);
    EXPECT_GT(all.lostUnwritten, 0);
    EXPECT_GT(all.restarts, 0);
    EXPECT_GT(all.gridTicks, 0);
    EXPECT_GT(all.staleSeen, 0);
  }
}

}  // namespace
