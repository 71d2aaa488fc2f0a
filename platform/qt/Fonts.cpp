/*
 * Turns a canvas font into a QFont and looks up substitute families by exact name; the two
 * functions share no state.
 */
#include "platform/qt/Fonts.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "platform/Text.h"

QFont CanvasFont(const TFont& Font, double Ratio) {
  QFont font;
  if (Font.Name.empty()) {
    // Qt tries the families in this order, so the generic sans-serif comes last.
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Microsoft YaHei"),
                      QStringLiteral("PingFang SC"), QStringLiteral("SimSun"),
                      QStringLiteral("sans-serif")});
  } else {
    font.setFamily(QString::fromStdString(Font.Name));
  }
  font.setStyleHint(QFont::SansSerif);
  const int pixels = FontPixels(Font);
  // Scaled before rounding, so 13 pixels at ratio 1.5 make 19.5 and then 20. The floor of 1 is
  // needed because Qt rejects a pixel size of zero or less.
  font.setPixelSize(std::max(1, int(std::lround(pixels * Ratio))));
  font.setBold(Font.Style & fsBold);
  font.setItalic(Font.Style & fsItalic);
  font.setUnderline(Font.Style & fsUnderline);
  font.setStyleStrategy(QFont::NoAntialias);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

QStringList StandIns(const QString& Family) {
  if (Family == QLatin1String("Arial"))
    return {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")};
  if (Family == QLatin1String("Verdana"))
    return {QStringLiteral("DejaVu Sans"),
            QStringLiteral("Bitstream Vera Sans")};
  return {};
}
