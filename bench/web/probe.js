// The probe's JavaScript side (linked with --post-js, so it runs in the
// module's scope): the bench's handle on the page over the C functions
// probe.cpp exports.
globalThis.zelvoraProbe = {
  start: function (period) { _probe_start(period); },
  ticks: function () { return _probe_ticks(); },
  keys: function () { return UTF8ToString(_probe_keys()); },
};
