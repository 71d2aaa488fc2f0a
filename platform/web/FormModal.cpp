// A modal form in a browser. The page's main thread cannot run a nested
// event loop (the toolkit's exec() there ends the calling C++ code with a
// JavaScript exception), so ShowModal() shows the form application-modal
// and returns at once. What the desktop does once its loop returns happens
// when the form is hidden instead (ModalClosed()): the result is set, the
// form stops being modal, and a form released meanwhile is freed. The
// keyboard goes back as it does whenever a window of the program hides
// (KeyboardFocus.h).
#include "platform/qt/Widgets.h"

int QtForm::ShowModal() {
  modalResult_ = TForm::mrNone;
  setWindowModality(Qt::ApplicationModal);
  show();
  activateWindow();
  modal_ = isVisible();
  return TForm::mrNone;
}

void QtForm::ModalClosed() {
  modal_ = false;
  if (modalResult_ == TForm::mrNone) modalResult_ = TForm::mrCancel;
  setWindowModality(Qt::NonModal);
  // Not here and now: the event that hid the form is still being
  // delivered to it.
  if (release_) deleteLater();
}
