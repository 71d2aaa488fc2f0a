// The probe's JavaScript side (linked with --post-js, so it runs in the
// module's scope): the bench's handle on the page over the C functions
// probe.cpp exports.
globalThis.zelvoraProbe = {
  start: function (period) { _probe_start(period); },
  ticks: function () { return _probe_ticks(); },
  // One character a key, "0" or "1": bytes as they are, with no
  // library function the module might not carry.
  keys: function () {
    const at = _probe_keys();
    return new TextDecoder().decode(HEAPU8.slice(at, at + _probe_keys_length()));
  },
};
