// Key codes: the toolkit's keys as the virtual-key codes the game speaks.
//
// The board and the windows see a key as a 16-bit virtual-key code (13 Enter,
// 32 Space, 37 ... 40 Left, Up, Right, Down, 65 ... 90 the letters, and so
// on) and the modifier keys as a small set. Each toolkit maps its keys to
// these codes (platform/qt/Keys.h, platform/web/dom.js); both Return and the
// keypad's Enter are
// 13. Keys without a code map to 0, which no handler acts on.
//
// The VK_ names are those of <windows.h>, which defines them as macros with
// the same values. A file may include both, in either order: where
// <windows.h> came first, its macros stand and the constants below are not
// declared; where it comes after, its macros take over the names from there
// on. Either way a name means the same code (as an int where it is the
// macro).
#pragma once

#include <cstdint>

#ifndef VK_RETURN
constexpr std::uint16_t VK_BACK = 8;
constexpr std::uint16_t VK_TAB = 9;
constexpr std::uint16_t VK_RETURN = 13;
constexpr std::uint16_t VK_SHIFT = 16;
constexpr std::uint16_t VK_CONTROL = 17;
constexpr std::uint16_t VK_MENU = 18;  // Alt
constexpr std::uint16_t VK_PAUSE = 19;
constexpr std::uint16_t VK_ESCAPE = 27;
constexpr std::uint16_t VK_SPACE = 32;
constexpr std::uint16_t VK_PRIOR = 33;  // Page Up
constexpr std::uint16_t VK_NEXT = 34;   // Page Down
constexpr std::uint16_t VK_END = 35;
constexpr std::uint16_t VK_HOME = 36;
constexpr std::uint16_t VK_LEFT = 37;
constexpr std::uint16_t VK_UP = 38;
constexpr std::uint16_t VK_RIGHT = 39;
constexpr std::uint16_t VK_DOWN = 40;
constexpr std::uint16_t VK_INSERT = 45;
constexpr std::uint16_t VK_DELETE = 46;
constexpr std::uint16_t VK_NUMPAD0 = 96;  // ... VK_NUMPAD9 = 105
constexpr std::uint16_t VK_F1 = 112;      // ... VK_F24 = 135
#endif

// The modifier keys held while a key was pressed.
enum TShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = unsigned;
