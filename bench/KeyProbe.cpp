#include "KeyProbe.h"

#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>

#include "WindowProbe.h"

namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> Own(T* Pointer) {
  return Reply<T>(Pointer, &std::free);
}

}  // namespace

TKeyProbe::~TKeyProbe() {
  if (c_) xcb_disconnect(c_);
}

bool TKeyProbe::Connect(const std::string& Display, std::string* Error) {
  c_ = xcb_connect(Display.c_str(), nullptr);
  if (xcb_connection_has_error(c_)) {
    *Error = "cannot connect to X display " + Display;
    return false;
  }
  const xcb_setup_t* setup = xcb_get_setup(c_);
  root_ = xcb_setup_roots_iterator(setup).data->root;
  bool layout = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
  bool depth24 = false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem;
       xcb_format_next(&f))
    if (f.data->depth == 24) depth24 = f.data->bits_per_pixel == 32;
  if (!layout || !depth24) {
    *Error = "the server does not keep 24-bit pixels as 32-bit words";
    return false;
  }

  const auto* xtest = xcb_get_extension_data(c_, &xcb_test_id);
  const auto* damage = xcb_get_extension_data(c_, &xcb_damage_id);
  if (!xtest || !xtest->present || !damage || !damage->present) {
    *Error = "the X server lacks the XTEST or the DAMAGE extension";
    return false;
  }
  // DAMAGE answers only a client that has told its version first.
  auto version = Own(xcb_damage_query_version_reply(
      c_, xcb_damage_query_version(c_, 1, 1), nullptr));
  if (!version) {
    *Error = "the DAMAGE extension did not answer";
    return false;
  }
  damageEvent_ = std::uint8_t(damage->first_event + XCB_DAMAGE_NOTIFY);
  return true;
}

void TKeyProbe::Watch(std::uint32_t Window) {
  if (damage_) xcb_damage_destroy(c_, damage_);
  window_ = Window;
  damage_ = xcb_generate_id(c_);
  xcb_damage_create(c_, damage_, window_,
                    XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
  xcb_flush(c_);
}

std::uint8_t TKeyProbe::Keycode(std::uint32_t Keysym) {
  const xcb_setup_t* setup = xcb_get_setup(c_);
  const int first = setup->min_keycode;
  const int count = setup->max_keycode - first + 1;
  auto map = Own(xcb_get_keyboard_mapping_reply(
      c_,
      xcb_get_keyboard_mapping(c_, std::uint8_t(first), std::uint8_t(count)),
      nullptr));
  if (!map) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
  const int per = map->keysyms_per_keycode;
  for (int k = 0; k < count; ++k)
    for (int i = 0; i < per; ++i)
      if (syms[k * per + i] == Keysym) return std::uint8_t(first + k);
  return 0;
}

std::int64_t TKeyProbe::Press(std::uint32_t Keysym) {
  const std::uint8_t code = Keycode(Keysym);
  xcb_test_fake_input(c_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                      0);
  xcb_test_fake_input(c_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0,
                      0, 0);
  const std::int64_t t = probe::NowNs();
  xcb_flush(c_);
  return t;
}

void TKeyProbe::Wait(int TimeoutMs) {
  pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
  poll(&p, 1, TimeoutMs);
}

int TKeyProbe::Drain(std::int64_t* SeenNs) {
  // Changes read along with the last picture but made after it were seen
  // then.
  int changes = later_;
  *SeenNs = later_ ? laterNs_ : probe::NowNs();
  later_ = 0;
  while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
    if ((e->response_type & 0x7f) == damageEvent_) ++changes;
    std::free(e);
  }
  return changes;
}

bool TKeyProbe::Grab(int X, int Y, int Width, int Height,
                     std::vector<std::uint32_t>* Pixels, int* Meanwhile,
                     std::int64_t* ReplyNs) {
  const xcb_get_image_cookie_t cookie = xcb_get_image(
      c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, std::int16_t(X), std::int16_t(Y),
      std::uint16_t(Width), std::uint16_t(Height), 0x00FFFFFF);
  auto image = Own(xcb_get_image_reply(c_, cookie, nullptr));
  *ReplyNs = probe::NowNs();
  // Events read while waiting: an event carries the number of the last
  // request of ours the server had handled when it was made, so a change
  // numbered before the picture's request is in the picture, and one
  // numbered with it or later came after it and is left for Drain().
  *Meanwhile = 0;
  while (xcb_generic_event_t* e = xcb_poll_for_queued_event(c_)) {
    if ((e->response_type & 0x7f) == damageEvent_) {
      if (std::int16_t(e->sequence - std::uint16_t(cookie.sequence)) < 0) {
        ++*Meanwhile;
      } else {
        ++later_;
        laterNs_ = *ReplyNs;
      }
    }
    std::free(e);
  }
  if (!image || xcb_get_image_data_length(image.get()) < Width * Height * 4)
    return false;
  const auto* words =
      reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
  Pixels->assign(words, words + Width * Height);
  for (std::uint32_t& p : *Pixels) p &= 0x00FFFFFF;
  return true;
}
