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
  keys: function () { return UTF8ToString(_bare_keys()); },
};
