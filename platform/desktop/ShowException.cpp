// An uncaught exception on a desktop: a modal message box, whose nested
// event loop runs until the player closes it.
#include <QMessageBox>
#include <QString>

#include "platform/Application.h"
#include "platform/qt/Widgets.h"

void TApplication::ShowException(const std::exception& E) {
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(Title),
                  QString::fromUtf8(E.what()), QMessageBox::Ok,
                  QtWindow(main_));
  box.exec();
}
