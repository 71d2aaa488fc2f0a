// The program's resources (platform/Resources.h) in Qt's terms. Internal to
// the platform layer's Qt side.
#pragma once

#include <QByteArray>
#include <QImage>
#include <string_view>

#include "platform/Resources.h"

// The bytes of a resource, not copied: empty when the program has none.
inline QByteArray ResourceBytes(std::string_view Kind, std::string_view Name) {
  const std::span<const unsigned char> bytes = FindResource(Kind, Name);
  return QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                 qsizetype(bytes.size()));
}

// A picture resource in any format Qt reads (the PNG of ICON MAINICON):
// null when the program has none.
inline QImage ResourceImage(std::string_view Kind, std::string_view Name) {
  return QImage::fromData(ResourceBytes(Kind, Name));
}
