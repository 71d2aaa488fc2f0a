// The Qt side of the link label: a QLabel that takes clicks, and the
// system's opener through Qt's desktop services.
#include "platform/URLLabel.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

#include "platform/qt/Widgets.h"

namespace {

// A click is a left press and release both on the label, as with buttons.
class QtURLLabel : public QLabel {
 public:
  QtURLLabel(TRzURLLabel* Label, QWidget* Parent)
      : QLabel(Parent), label_(Label) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    setForegroundRole(QPalette::WindowText);
    setTextFormat(Qt::PlainText);
  }

 protected:
  void mousePressEvent(QMouseEvent* Event) override {
    if (Event->button() == Qt::LeftButton) pressed_ = true;
    QLabel::mousePressEvent(Event);
  }
  void mouseReleaseEvent(QMouseEvent* Event) override {
    // Read before pressed_ is cleared below. A press dragged off the label and let go outside
    // rect() is no click, yet it still ends the press.
    const bool click = Event->button() == Qt::LeftButton && pressed_ &&
                       rect().contains(Event->position().toPoint());
    if (Event->button() == Qt::LeftButton) pressed_ = false;
    QLabel::mouseReleaseEvent(Event);
    if (click) label_->Click();
  }

 private:
  TRzURLLabel* label_;
  bool pressed_ = false;
};

}  // namespace

bool SystemOpenAddress(const std::string& Address) {
  const QString address = ToQString(Address);
  const QUrl url(address, QUrl::StrictMode);
  // Strict parsing accepts a bare host name as a relative URL, so the scheme is tested apart: text
  // without one is refused before it reaches the desktop.
  if (address.isEmpty() || !url.isValid() || url.scheme().isEmpty())
    return false;
  return QDesktopServices::openUrl(url);
}

TRzURLLabel::TRzURLLabel(TControl* Parent) : TControl(Parent) {
  auto peer = std::make_unique<Peer>();
  peer->widget = new QtURLLabel(this, Parent->GetPeer()->client);
  Attach(std::move(peer));
  // ApplyColor() finds the widget through the control, so the peer must be attached first.
  ApplyColor();
}

void TRzURLLabel::SetCaption(std::string_view Value) {
  caption_ = Value;
  auto* label = static_cast<QLabel*>(QtWidget(this));
  label->setText(ToQString(Value));
  // Only the width follows the text, measured in the label's own font; the height stays as it was.
  label->resize(label->fontMetrics().horizontalAdvance(label->text()),
                label->height());
}

void TRzURLLabel::ApplyColor() {
  QWidget* label = QtWidget(this);
  // Works on a copy of the palette, so the other roles keep their colours; WindowText is the role
  // the constructor chose for the text.
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText,
             ToQColor(visited_ ? visitedColor_ : unvisitedColor_));
  label->setPalette(p);
}
