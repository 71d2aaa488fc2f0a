/*
 * Searches the build's table kResources from front to back: the first entry whose kind and name
 * both match wins, and no match gives an empty span.
 */
#include "platform/Resources.h"

std::span<const unsigned char> FindResource(std::string_view Kind,
                                            std::string_view Name) {
  for (const TResource& r : kResources)
    if (r.Kind == Kind && r.Name == Name) return r.Bytes;
  return {};
}

std::vector<std::string_view> ResourceNames(std::string_view Kind) {
  std::vector<std::string_view> names;
  for (const TResource& r : kResources)
    if (r.Kind == Kind) names.push_back(r.Name);
  return names;
}
