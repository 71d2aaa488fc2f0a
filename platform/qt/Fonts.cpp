#include "platform/qt/Fonts.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

QFont CanvasFont(const std::string& name, int points, double ratio) {
  QFont font;
  if (name.empty()) {
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Microsoft YaHei"),
                      QStringLiteral("PingFang SC"), QStringLiteral("SimSun"),
                      QStringLiteral("sans-serif")});
  } else {
    font.setFamily(QString::fromStdString(name));
  }
  font.setStyleHint(QFont::SansSerif);
  // Points to pixels at 96 per inch, rounded as the classic desktop does.
  const int pixels = std::max(1, (points * 96 + 36) / 72);
  font.setPixelSize(std::max(1, int(std::lround(pixels * ratio))));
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
