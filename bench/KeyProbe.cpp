#include "KeyProbe.h"

#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QProcess>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "WindowProbe.h"
#include "XSession.h"
#include "platform/Keys.h"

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

namespace {

// One key-to-screen run (RunKeys()).
//
// A change of the window is taken as the screen showing the key's effect
// when its pixels show it: for the bare widget, the rectangle filled at the
// press's place; for the game, a state of the field the game reached after
// the key moved its piece (by the fingerprint of the pixels read back, and
// the latest state with that fingerprint logged before the change was
// seen). The time of the change is when it was read; when more changes
// came in while its pixels were read back, the picture may be theirs, and
// the time is when the picture arrived.
class TKeyRun {
 public:
  TKeyRun(const XSession& Session, TKeyProbe& Probe, bool Game)
      : session_(Session), probe_(Probe), game_(Game) {}
  ~TKeyRun() { StopProcess(&child_); }

  bool Run(const QString& Program, int PeriodMs, int Presses, unsigned Seed,
           TKeyLatency* Out, QString* Error) {
    child_.setProcessEnvironment(session_.Environment());
    child_.start(Program, {"--child", "keys", QString::number(PeriodMs)});
    if (!WaitUntil(
            [&] {
              Read();
              return figures_.count("ready") ||
                     child_.state() == QProcess::NotRunning;
            },
            30000) ||
        !figures_.count("ready")) {
      *Error = "the child did not get ready: " +
               QString::fromLocal8Bit(child_.readAllStandardError());
      return false;
    }
    if (game_ && figures_["interval_ms"] != PeriodMs) {
      *Error = QString("the game runs at %1 ms").arg(figures_["interval_ms"]);
      return false;
    }
    if (const double r = figures_["ratio"]; r != int(r)) {
      *Error = QString(
                   "key to screen is read back at whole pixel ratios only, "
                   "not at %1")
                   .arg(r);
      return false;
    }
    const QString id = QString::number(window_);
    probe_.Watch(window_);
    session_.Run("xdotool", {"windowactivate", "--sync", id});
    if (!WaitUntil(
            [&] { return session_.Run("xdotool", {"getactivewindow"}) == id; },
            5000)) {
      *Error = "the window did not get the keyboard focus";
      return false;
    }
    Idle(500);

    std::mt19937 rng(Seed);
    std::uniform_int_distribution<int> gap(20, 80);
    std::size_t key = 0;  // the game's line for this press
    while (long(Out->ms.size()) < Presses && Out->presses < 3L * Presses) {
      Idle(gap(rng));
      const bool left = Out->presses % 2 == 0;
      ++Out->presses;
      const std::int64_t t0 = probe_.Press(left ? 0xff51 : 0xff53);
      frames_.clear();
      checked_ = 0;
      double latency = -1;
      std::int64_t shown = 0;  // when the change that showed it was seen
      bool unmoved = false;
      while (latency < 0 && !unmoved && probe::NowNs() - t0 < kSecond) {
        probe_.Wait(5);
        std::int64_t seen = 0;
        const int changes = probe_.Drain(&seen);
        Read();
        if (changes > 0 && !Look(seen, Out)) {
          *Error = "the window is gone";
          return false;
        }
        if (!game_) {
          if (!frames_.empty()) {
            shown = frames_.back().t;
            latency = Ms(shown - t0);
          }
          continue;
        }
        if (keys_.size() <= key) continue;
        const TKey& k = keys_[key];
        if (k.code != (left ? VK_LEFT : VK_RIGHT)) {
          *Error = "the game's keys are not the ones pressed";
          return false;
        }
        if (!k.moved) unmoved = true;
        for (; latency < 0 && checked_ < frames_.size(); ++checked_) {
          const long state = Explain(frames_[checked_]);
          if (state < 0) ++Out->unmatched;
          if (state >= k.state) {
            shown = frames_[checked_].t;
            latency = Ms(shown - t0);
          }
        }
      }
      if (game_) {
        // Every press reaches the game; its line may still be on its way.
        if (!WaitUntil(
                [&] {
                  Read();
                  return keys_.size() > key;
                },
                5000)) {
          *Error = "the game did not see a key";
          return false;
        }
        unmoved = !keys_[key].moved;
        ++key;
      }
      if (latency >= 0) {
        Out->ms.push_back(latency);
        samples_.push_back(
            {t0, game_ ? key - 1 : std::size_t(Out->presses - 1), shown});
      } else if (unmoved)
        ++Out->unmoved;
      else
        ++Out->lost;
    }
    Idle(600);  // the bare widget writes its times with its clock
    StopProcess(&child_);
    Trace(&Out->path);
    return true;
  }

 private:
  static constexpr std::int64_t kSecond = 1000000000;

  struct TState {
    std::int64_t t;
    std::uint32_t hash;
  };
  struct TKey {
    int code;
    bool moved;
    long state;
    std::int64_t in, handled;  // the bare widget's: only in
  };
  struct TFrame {
    std::int64_t t;
    std::uint32_t hash;
  };

  struct TSample {
    std::int64_t pressed;
    std::size_t key;
    std::int64_t seen;
  };

  static double Ms(std::int64_t Ns) { return double(Ns) * 1e-6; }

  // Splits each seen move along its path (TKeyPath), where the child's times
  // for it are in.
  void Trace(TKeyPath* Path) const {
    for (const TSample& s : samples_) {
      if (s.key >= keys_.size()) continue;
      const TKey& k = keys_[s.key];
      const std::int64_t done = game_ ? k.handled : k.in;
      // The paint that showed it: the last one begun before it was seen.
      const auto after =
          std::upper_bound(paints_.begin(), paints_.end(), s.seen);
      if (after == paints_.begin() || *(after - 1) < done) continue;
      const auto paint = after - 1;
      Path->in.push_back(Ms(k.in - s.pressed));
      Path->handled.push_back(game_ ? Ms(k.handled - k.in) : 0);
      Path->paint.push_back(Ms(*paint - done));
      Path->seen.push_back(Ms(s.seen - *paint));
    }
  }

  // Takes in what the child has written.
  void Read() {
    while (child_.waitForReadyRead(0)) {
    }
    buffer_ += child_.readAllStandardOutput();
    for (int n; (n = buffer_.indexOf('\n')) >= 0; buffer_.remove(0, n + 1)) {
      const QList<QByteArray> w = buffer_.left(n).split(' ');
      if (w[0] == "s" && w.size() == 3)
        states_.push_back({w[1].toLongLong(), w[2].toUInt()});
      else if (w[0] == "k" && w.size() == 6)
        keys_.push_back({w[1].toInt(), w[2] == "1", w[3].toLong(),
                         w[4].toLongLong(), w[5].toLongLong()});
      else if (w[0] == "k" && w.size() == 2)
        keys_.push_back({0, true, 0, w[1].toLongLong(), 0});
      else if (w[0] == "p" && w.size() == 2)
        paints_.push_back(w[1].toLongLong());
      else if (w[0] == "window" && w.size() == 2)
        window_ = w[1].toUInt();
      else if (w.size() == 2)
        figures_[w[0].toStdString()] = w[1].toDouble();
    }
  }

  // Lets the window change without looking, for Ms milliseconds.
  void Idle(int Ms) {
    const std::int64_t end = probe::NowNs() + Ms * std::int64_t(1000000);
    for (std::int64_t now; (now = probe::NowNs()) < end;) {
      probe_.Wait(int((end - now) / 1000000) + 1);
      std::int64_t seen;
      probe_.Drain(&seen);
      Read();
    }
  }

  // Reads back the pixels after a change seen at Seen; a picture that shows
  // the key's effect becomes a frame (the bare widget's) or every picture
  // does (the game's, judged once its key line is in).
  // The window's pixels are device pixels: at a whole pixel ratio N each
  // logical pixel of the field and of the bare widget's rectangle is an
  // N x N square of them.
  bool Look(std::int64_t Seen, const TKeyLatency* Out) {
    const int n = figures_.count("ratio") ? int(figures_["ratio"]) : 1;
    const int x = int(figures_["field_x"]) * n;
    const int y = int(figures_["field_y"]) * n;
    int meanwhile = 0;
    std::int64_t reply = 0;
    if (game_) {
      const int w = probe::kFieldWidth * n;
      if (!probe_.Grab(x, y, w, probe::kFieldHeight * n, &pixels_, &meanwhile,
                       &reply))
        return false;
      Read();
      const auto* p = pixels_.data();
      frames_.push_back({meanwhile ? reply : Seen,
                         probe::Fingerprint([p, n, w](int X, int Y) {
                           return p[Y * n * w + X * n];
                         })});
      return true;
    }
    // The rectangle of the latest press, filled red.
    const QRect r = probe::KeySlot(Out->presses);
    if (!probe_.Grab(x + r.x() * n, y + r.y() * n, r.width() * n,
                     r.height() * n, &pixels_, &meanwhile, &reply))
      return false;
    if (std::all_of(pixels_.begin(), pixels_.end(),
                    [](std::uint32_t p) { return p == 0xFF0000; }))
      frames_.push_back({meanwhile ? reply : Seen, 0});
    return true;
  }

  // The number of the state Frame shows: the latest with its fingerprint
  // logged before it was seen; -1 when there is none.
  long Explain(const TFrame& Frame) const {
    for (long i = long(states_.size()) - 1; i >= 0; --i)
      if (states_[i].hash == Frame.hash && states_[i].t < Frame.t) return i;
    return -1;
  }

  const XSession& session_;
  TKeyProbe& probe_;
  const bool game_;
  QProcess child_;
  QByteArray buffer_;
  std::uint32_t window_ = 0;
  std::map<std::string, double> figures_;  // its "name value" lines
  std::vector<TState> states_;
  std::vector<TKey> keys_;
  std::vector<std::int64_t> paints_;
  std::vector<TFrame> frames_;
  std::vector<TSample> samples_;
  std::size_t checked_ = 0;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace

bool RunKeys(const XSession& Session, TKeyProbe& Probe, const QString& Program,
             bool Game, int PeriodMs, int Presses, unsigned Seed,
             TKeyLatency* Out, QString* Error) {
  TKeyRun run(Session, Probe, Game);
  return run.Run(Program, PeriodMs, Presses, Seed, Out, Error);
}
