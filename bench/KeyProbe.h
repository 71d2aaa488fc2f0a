// The key-to-screen probe: presses keys on an X display through the XTEST
// extension, as a keyboard would, and sees one window's pixels change
// through the DAMAGE extension, with the moment each change reached this
// process on the monotonic clock (probe::NowNs()).
//
// A change is reported for every drawing into the window, whatever drew
// it; Grab() reads the pixels back so that the caller can tell which change
// showed what. RunKeys() is a whole run of the window bench with it: a
// child's window, a number of key presses and what each one cost.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QString;
class XSession;
struct xcb_connection_t;

class TKeyProbe {
 public:
  TKeyProbe() = default;
  ~TKeyProbe();
  TKeyProbe(const TKeyProbe&) = delete;
  TKeyProbe& operator=(const TKeyProbe&) = delete;

  // Connects to Display. False, with the reason in *Error, when the server
  // cannot be reached, lacks XTEST or DAMAGE, or stores pixels in another
  // layout than 32 bits of 0x00RRGGBB.
  bool Connect(const std::string& Display, std::string* Error);

  // Watches Window from now on, and no other: each drawing into it is a
  // change.
  void Watch(std::uint32_t Window);

  // Presses and releases the key of Keysym (an X keysym, e.g. 0xff51 Left)
  // on whatever window has the keyboard focus. Returns the time just before
  // the press went to the server. REQUIRES: the keyboard has such a key.
  std::int64_t Press(std::uint32_t Keysym);

  // Waits until something arrives from the server or TimeoutMs has passed.
  void Wait(int TimeoutMs);
  // Reads, without waiting, every event that has arrived; the number of
  // changes among them. *SeenNs gets the time they were read.
  int Drain(std::int64_t* SeenNs);

  // The pixels of the watched window's rectangle (X, Y, Width, Height) as
  // 0x00RRGGBB, row by row. *Meanwhile gets the number of changes that
  // arrived while waiting for them (they are already in the picture) and
  // *ReplyNs the time the picture arrived. False when the window is gone.
  bool Grab(int X, int Y, int Width, int Height,
            std::vector<std::uint32_t>* Pixels, int* Meanwhile,
            std::int64_t* ReplyNs);

 private:
  std::uint8_t Keycode(std::uint32_t Keysym);

  xcb_connection_t* c_ = nullptr;
  std::uint32_t root_ = 0;
  std::uint32_t window_ = 0;
  std::uint32_t damage_ = 0;
  std::uint8_t damageEvent_ = 0;  // the response type of a change
  int later_ = 0;                 // changes read by Grab() made after it
  std::int64_t laterNs_ = 0;      // when they were read
};

// Where the time of a seen move went, in ms: from the press to the key
// event coming in, to the window's handler having done with it (the bare
// widget's: 0), to the start of the paint that showed it (the last one
// begun before the change was seen), to the change seen.
struct TKeyPath {
  std::vector<double> in, handled, paint, seen;
};

// What one run saw, press by press.
struct TKeyLatency {
  std::vector<double> ms;  // press to the change that showed the move
  TKeyPath path;
  long presses = 0;
  long unmoved = 0;    // the game's piece could not move (or none fell)
  long lost = 0;       // no change showed the move within a second
  long unmatched = 0;  // pictures the game's states do not explain
};

// One key-to-screen run on Session: starts Program's "keys" child with its
// clock at PeriodMs (the game's, GameChild.h, when Game; else bench_bare's),
// gives its window the keyboard focus, and presses Left and Right on it
// alternately through Probe, 20 ... 80 ms apart (uniformly random from
// Seed), until Presses moves have been seen or 3 x Presses keys pressed;
// each press counted in *Out; the child ended. False with the reason in
// *Error when the child does not get ready, runs at another period or at a
// pixel ratio that is not whole, its window does not take the focus or
// goes away, or the game reports other keys than those pressed.
// REQUIRES: Probe is connected to Session's display.
bool RunKeys(const XSession& Session, TKeyProbe& Probe, const QString& Program,
             bool Game, int PeriodMs, int Presses, unsigned Seed,
             TKeyLatency* Out, QString* Error);
