/*
 * Turns a left click into a call of one opener shared by the whole program, and recolours the
 * label once that call succeeds. Replacing the opener therefore affects every label, while the
 * pressed and visited states belong to each label alone.
 */
#include "platform/URLLabel.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>
#include <utility>

namespace {

bool SystemOpenAddress(const QString& Address) {
  const QUrl url(Address, QUrl::StrictMode);
  // A relative reference such as page.html is a valid QUrl, so the scheme needs its own test.
  if (Address.isEmpty() || !url.isValid() || url.scheme().isEmpty())
    return false;
  return QDesktopServices::openUrl(url);
}

TOpenAddressFunc& Opener() {
  static TOpenAddressFunc opener = SystemOpenAddress;
  return opener;
}

}  // namespace

bool OpenAddress(const QString& Address) { return Opener()(Address); }

TOpenAddressFunc SetOpenAddress(TOpenAddressFunc Func) {
  // Calling an empty std::function throws, so one is never stored.
  if (!Func) Func = SystemOpenAddress;
  return std::exchange(Opener(), std::move(Func));
}

TRzURLLabel::TRzURLLabel(QWidget* Parent) : QLabel(Parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(false);
  setForegroundRole(QPalette::WindowText);
  setTextFormat(Qt::PlainText);
  ApplyColor();
}

void TRzURLLabel::SetCaption(const QString& Value) {
  setText(Value);
  resize(fontMetrics().horizontalAdvance(Value), height());
}

void TRzURLLabel::SetUnvisitedColor(const QColor& Value) {
  unvisitedColor_ = Value;
  ApplyColor();
}

void TRzURLLabel::SetVisitedColor(const QColor& Value) {
  visitedColor_ = Value;
  ApplyColor();
}

void TRzURLLabel::ApplyColor() {
  QPalette p = palette();
  p.setColor(QPalette::WindowText, visited_ ? visitedColor_ : unvisitedColor_);
  setPalette(p);
}

void TRzURLLabel::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton) pressed_ = true;
  QLabel::mousePressEvent(Event);
}

// A click is a left press and release both on the label, as with buttons.
void TRzURLLabel::mouseReleaseEvent(QMouseEvent* Event) {
  const bool click = Event->button() == Qt::LeftButton && pressed_ &&
                     rect().contains(Event->position().toPoint());
  // Cleared even when the release falls outside, so an abandoned press cannot complete a later
  // click.
  if (Event->button() == Qt::LeftButton) pressed_ = false;
  QLabel::mouseReleaseEvent(Event);
  // The visited test comes last: a visited label still opens its address and skips only the
  // recolouring.
  if (click && OpenAddress(url_) && !visited_) {
    visited_ = true;
    ApplyColor();
  }
}
