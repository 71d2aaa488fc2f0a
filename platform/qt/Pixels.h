// Our pictures (platform/Pixels.h) as Qt's images, for the Qt side that
// shows them and for tests. Internal to the platform layer's Qt side.
//
// An opaque pixel of ours, 0xFFRRGGBB, has the bytes of Format_RGB32, which
// every view and copy here takes; Qt's device pixel ratio is the picture's
// Ratio. A null picture gives a null image.
#pragma once

#include <QImage>

#include "platform/Pixels.h"

// The picture's own pixels, without a copy: valid while the picture lives
// and keeps its size. A view of a const picture is read-only (drawing on it
// makes Qt copy it first); one of a picture Qt may draw on. With Alpha the
// view's pixels keep their alpha (Format_ARGB32), for a picture that shows
// what is behind it where it is transparent.
inline QImage QtView(const TPixels& Pixels, bool Alpha = false) {
  if (Pixels.IsNull()) return QImage();
  QImage view(reinterpret_cast<const uchar*>(Pixels.Bits.data()), Pixels.Width,
              Pixels.Height, qsizetype(Pixels.Width) * 4,
              Alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  view.setDevicePixelRatio(Pixels.Ratio);
  return view;
}
inline QImage QtView(TPixels& Pixels) {
  if (Pixels.IsNull()) return QImage();
  QImage view(reinterpret_cast<uchar*>(Pixels.Bits.data()), Pixels.Width,
              Pixels.Height, qsizetype(Pixels.Width) * 4, QImage::Format_RGB32);
  view.setDevicePixelRatio(Pixels.Ratio);
  return view;
}

// A copy of the picture of its own.
inline QImage ToQImage(const TPixels& Pixels) { return QtView(Pixels).copy(); }
