// Basic types shared by the whole program: colours, rectangles, the root
// object and the notification signature.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

// A colour as $00BBGGRR: red in the low byte, blue in the third.
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x00000000;
constexpr TColor clWhite = 0x00FFFFFF;

// The system's colours, as the toolkit's theme gives them: their high byte
// is 0x80. Controls take them; a canvas draws only plain colours.
constexpr TColor clWindowText = 0x80000008;
constexpr TColor clBtnFace = 0x8000000F;
constexpr TColor clBtnText = 0x80000012;

constexpr TColor RGBColor(int r, int g, int b) {
  return TColor(r & 0xFF) | TColor(g & 0xFF) << 8 | TColor(b & 0xFF) << 16;
}
// The red, green and blue of a colour. <windows.h> defines these names as
// function-like macros that read the same bytes; declared in parentheses,
// these are out of the macros' reach, so either header may come first. A
// call written after <windows.h> gets its macro (the same value, as a
// byte); one written (GetRValue)(c) always gets these.
constexpr int(GetRValue)(TColor c) { return int(c & 0xFF); }
constexpr int(GetGValue)(TColor c) { return int(c >> 8 & 0xFF); }
constexpr int(GetBValue)(TColor c) { return int(c >> 16 & 0xFF); }

// A rectangle of pixels. Left and Top are inside it; Right and Bottom are
// the first column and row outside it.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  constexpr int Width() const { return Right - Left; }
  constexpr int Height() const { return Bottom - Top; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

constexpr TRect Rect(int left, int top, int right, int bottom) {
  return TRect{left, top, right, bottom};
}

// The root of the program's own classes. It carries nothing; it exists so
// that notifications can name their sender.
class TObject {};

// A notification: the sender is passed along and most handlers ignore it.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// Errors the platform raises. Whoever runs the event loop reports them.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A numbered resource that the program does not have.
class EResNotFound : public Exception {
 public:
  using Exception::Exception;
};

// A picture that cannot be used for what it was given for.
class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};
