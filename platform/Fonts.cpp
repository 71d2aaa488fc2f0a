/*
 * Turns a family name and a size in points into a Qt font sized in pixels, with a list of fallback
 * families for an empty name; 10 points give (960 + 36) / 72 = 13 pixels, rounded down.
 */
#include "platform/Fonts.h"

#include <QStringList>

QFont CanvasFont(const std::string& name, int points) {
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
  font.setPixelSize(std::max(1, (points * 96 + 36) / 72));
  font.setStyleStrategy(QFont::NoAntialias);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}
