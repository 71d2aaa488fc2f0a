// Resources: the files the program carries inside itself, the same way on
// every system and for every toolkit.
//
// The build turns the files resources/CMakeLists.txt names into byte arrays
// compiled into the program (tools/embed.py writes them, with the table
// below, into the `resources` object library that every program links).
// Each file has a kind and a name:
//   BITMAP 101       the tile sheet (resources/tiles.bmp)
//   BITMAP MAINICON  the icon as a 32-bit bitmap with alpha
//   ICON MAINICON    the icon as a PNG, for the window icon a toolkit shows
//
// <windows.h> defines FindResource as a macro (FindResourceA, or
// FindResourceW for Unicode). FindResource here keeps its name even where
// <windows.h> came first, and a call spelt FindResource reaches it wherever
// the macro renames the call: FindResourceA and FindResourceW forward to it.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#pragma push_macro("FindResource")
#undef FindResource

// The bytes of the resource of Kind named Name: empty when the program has
// none. They stay for the program's whole life.
std::span<const unsigned char> FindResource(std::string_view Kind,
                                            std::string_view Name);
// For calls that <windows.h>'s FindResource macro renamed.
inline std::span<const unsigned char> FindResourceA(std::string_view Kind,
                                                    std::string_view Name) {
  return FindResource(Kind, Name);
}
inline std::span<const unsigned char> FindResourceW(std::string_view Kind,
                                                    std::string_view Name) {
  return FindResource(Kind, Name);
}

#pragma pop_macro("FindResource")

// The names of the resources of Kind, in the order the build listed them.
std::vector<std::string_view> ResourceNames(std::string_view Kind);

// One resource, as the build's table holds it.
struct TResource {
  std::string_view Kind;
  std::string_view Name;
  std::span<const unsigned char> Bytes;
};
// The table, in the file the build writes.
extern const std::span<const TResource> kResources;
