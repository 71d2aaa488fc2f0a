// The bare program's JavaScript side (linked with --post-js, so it runs in
// the module's scope): the functions the page calls of the program it
// carries, and the bench's handle, over the C functions bare.cpp exports.
Module["zelvoraWindowSize"] = function () {
  return _bare_shown() ? [_bare_width(), _bare_height()] : null;
};
Module["zelvoraPageHidden"] = function () {
  return !!_bare_page_hidden();
};
Module["zelvoraClockRunning"] = function () {
  return !!_bare_clock_running();
};
Module["zelvoraFollowScreen"] = function () {
  _bare_follow_screen();
};
globalThis.zelvoraProbe = {
  start: function (period) { _bare_start(period); },
  ticks: function () { return _bare_ticks(); },
  // One character a key, "0" or "1": bytes as they are, with no
  // library function the module might not carry.
  keys: function () {
    const at = _bare_keys();
    return new TextDecoder().decode(HEAPU8.slice(at, at + _bare_keys_length()));
  },
};
