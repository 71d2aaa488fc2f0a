// The handle bench.mjs drives a bench program by: globalThis.zelvoraProbe,
// whose start(period), ticks() and keys() are the functions the program
// binds as probeStart, probeTicks and probeKeys (EMSCRIPTEN_BINDINGS).
#pragma once

#include <emscripten/val.h>

// Puts the handle on the page. Call it once, after the bindings exist (in
// main()).
inline void PublishProbe() {
  using emscripten::val;
  val probe = val::object();
  probe.set("start", val::module_property("probeStart"));
  probe.set("ticks", val::module_property("probeTicks"));
  probe.set("keys", val::module_property("probeKeys"));
  val::global().set("zelvoraProbe", probe);
}
