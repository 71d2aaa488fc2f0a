/*
 * Draws consume scripted values before touching the engine.
 */
#include "platform/Random.h"

#include <chrono>

void TRandom::Randomize() {
  const auto now = std::chrono::high_resolution_clock::now().time_since_epoch();
  engine_.seed(std::uint64_t(now.count()));
}

int TRandom::Random(int N) {
  if (!script_.empty()) {
    const int v = script_.front();
    script_.pop_front();
    // Adding N lifts a negative remainder: -1 with N = 7 gives 6.
    return (v % N + N) % N;
  }
  return int(std::uniform_int_distribution<int>(0, N - 1)(engine_));
}
