// A modal form on the desktop: ShowModal() runs a nested event loop until
// the form is hidden.
#include <QEventLoop>
#include <QPointer>

#include "platform/qt/Widgets.h"

int QtForm::ShowModal() {
  QPointer<QtForm> alive(this);
  QEventLoop loop;
  modalResult_ = TForm::mrNone;
  setWindowModality(Qt::ApplicationModal);
  show();
  activateWindow();
  modal_ = true;
  modalLoop_ = &loop;
  if (isVisible() && modalResult_ == TForm::mrNone)
    loop.exec(QEventLoop::DialogExec);
  if (!alive) return TForm::mrCancel;  // freed while it was shown
  modal_ = false;
  modalLoop_ = nullptr;
  hide();
  setWindowModality(Qt::NonModal);
  return modalResult_;
}

void QtForm::ModalClosed() {
  modal_ = false;
  if (modalResult_ == TForm::mrNone) modalResult_ = TForm::mrCancel;
  if (modalLoop_) modalLoop_->exit();
  // Not here and now: ShowModal() has yet to return, and the event that
  // hid the form is still being delivered to it.
  if (release_) deleteLater();
}
