#include "platform/EmbeddedFonts.h"

#include <emscripten/em_asm.h>

#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QStringList>
#include <string_view>

#include "platform/qt/Fonts.h"
#include "platform/qt/Resources.h"

namespace {

// The toolkit's own name for its default face here, which the page does
// not carry: the layouts' Verdana twin has the same Latin letters.
const char* const DefaultFamily = "Bitstream Vera Sans";

// Ends the program with Text as the reason the page shows.
[[noreturn]] void Stop(const QString& Text) {
  const QByteArray text = Text.toUtf8();
  EM_ASM({ abort(UTF8ToString($0)); }, text.constData());
  __builtin_unreachable();
}

}  // namespace

void LoadEmbeddedFonts() {
  // Every face the build cut down (tools/web-fonts.py names them).
  QStringList families;
  for (std::string_view name : ResourceNames("FONT")) {
    const int id =
        QFontDatabase::addApplicationFontFromData(ResourceBytes("FONT", name));
    if (id < 0)
      Stop(QStringLiteral("The font %1 could not be loaded.")
               .arg(QString::fromUtf8(name.data(), qsizetype(name.size()))));
    families += QFontDatabase::applicationFontFamilies(id);
  }
  if (families.isEmpty()) Stop(QStringLiteral("The program carries no fonts."));

  // The toolkit falls back only on its own Latin faces, which the page does
  // not carry; so each family the layouts name is followed by its twin and
  // then by the Chinese face, which draws every character of the program's
  // texts (the build checks that).
  const QString chinese = QStringLiteral("WenQuanYi Micro Hei");
  if (!families.contains(chinese))
    Stop(QStringLiteral("The program's Chinese face %1 is missing.")
             .arg(chinese));
  const QString latin = StandIns(QStringLiteral("Verdana")).value(0);
  for (const char* name : {"Arial", "Verdana"}) {
    const QString family = QString::fromLatin1(name);
    QStringList twins;
    for (const QString& twin : StandIns(family))
      if (families.contains(twin)) twins += twin;
    for (const QString& twin : StandIns(family))
      QFont::insertSubstitution(twin, chinese);
    QFont::insertSubstitutions(family, twins + QStringList{chinese});
  }
  QFont::insertSubstitutions(QString::fromLatin1(DefaultFamily),
                             {latin, chinese});
  // The canvas's default face and the generic one: Chinese text.
  for (const char* name : {"MS Sans Serif", "sans-serif"})
    QFont::insertSubstitution(QString::fromLatin1(name), chinese);
}
