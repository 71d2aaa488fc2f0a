// The engine under a fuzzer: the input's first eight bytes choose the tile
// sheet, the bounds, the canvas and the seed of the draws; the rest drive a
// game through the random player (tests/engine/RandomPlay.h), which checks
// the invariants of tests/engine/Invariants.h after every operation. A
// broken invariant aborts with the fault and the operations that led to it.
//
// Built twice: as a libFuzzer target (preset fuzz, `make fuzz`), and with
// the normal toolchain into fuzz_replay, which runs the committed corpus in
// the test suite.
#include <QGuiApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "RandomPlay.h"

namespace {

// Operations a single input may run, so that every input stays quick.
constexpr long kMaxOps = 3000;

// Text and clocks need the application object; made once, kept for good.
void MakeApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "fuzz_play";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data,
                                      std::size_t Size) {
  MakeApplication();
  play::TBytes bytes(Data, Size);
  const play::TSetup setup = play::SetupFrom(bytes);
  play::TPlayer player(setup);
  const std::string fault = player.Play(bytes, kMaxOps);
  if (!fault.empty()) {
    std::fprintf(stderr, "broken invariant: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
