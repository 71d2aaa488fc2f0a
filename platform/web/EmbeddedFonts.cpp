#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QStringList>

#include "platform/EmbeddedFonts.h"

void LoadEmbeddedFonts() {
  for (const char* file :
       {":/fonts/zelvora-cjk.ttf", ":/fonts/zelvora-sans.ttf",
        ":/fonts/zelvora-sans-bold.ttf"})
    QFontDatabase::addApplicationFont(QString::fromLatin1(file));
  // The toolkit falls back only on its own bundled Latin faces; a family
  // the layouts name is followed by the Chinese face, so that characters
  // the Latin faces lack are drawn from it and not as empty boxes.
  const QString chinese = QStringLiteral("WenQuanYi Micro Hei");
  for (const char* family :
       {"Arial", "Liberation Sans", "Arimo", "Verdana", "DejaVu Sans",
        "Bitstream Vera Sans", "MS Sans Serif", "sans-serif"})
    QFont::insertSubstitution(QString::fromLatin1(family), chinese);
}
