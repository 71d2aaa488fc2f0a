// The canvas's text (Text.h) in Qt: measured with QFontMetrics and
// rasterised with QPainter straight into our picture.
#include "platform/Text.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include "platform/qt/Fonts.h"
#include "platform/qt/Pixels.h"

namespace {

QString ToQString(const std::string& text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// TColor is $00BBGGRR.
QColor ToQColor(TColor c) {
  return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF));
}

}  // namespace

TTextSize MeasureText(const std::string& Text, const TFont& Font) {
  const QFontMetrics metrics(CanvasFont(Font));
  return {metrics.horizontalAdvance(ToQString(Text)), metrics.height(),
          metrics.ascent()};
}

TPixels RasterText(const std::string& Text, const TFont& Font, TColor Paper,
                   double Ratio) {
  const TTextSize size = MeasureText(Text, Font);
  TPixels box = TextBox(size, Ratio);
  if (box.IsNull()) return box;
  {
    QImage image = QtView(box);
    // The picture's own ratio would scale the painter: it paints in device
    // pixels here, with the face at the device size.
    image.setDevicePixelRatio(1);
    image.fill(ToQColor(Paper));
    QPainter painter(&image);
    painter.setFont(CanvasFont(Font, Ratio));
    painter.setPen(ToQColor(Font.Color));
    painter.drawText(0, DeviceRound(size.Ascent, Ratio), ToQString(Text));
  }
  return box;
}
