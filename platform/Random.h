// Pseudo-random integers for the game's draws.
//
// Randomize() seeds from a high-resolution clock; SetSeed() gives a
// repeatable sequence. Script() queues values that the next draws return
// instead, in order (for tests that want a known sequence of pieces).
#pragma once

#include <cstdint>
#include <deque>
#include <random>

class TRandom {
 public:
  void Randomize();
  void SetSeed(std::uint64_t Seed) { engine_.seed(Seed); }
  void Script(std::deque<int> Values) { script_ = std::move(Values); }

  // A uniform integer 0 ... N - 1. REQUIRES: N > 0. A scripted value is
  // returned as it is when it lies in that range, else taken modulo N.
  int Random(int N);

 private:
  std::mt19937_64 engine_{0};
  std::deque<int> script_;
};
