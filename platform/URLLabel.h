// TRzURLLabel: a label whose caption is a link. A click with the left mouse
// button hands its target to the system's default handler for that kind of
// address (the web browser for http and https, the mail program for mailto).
//
// The caption is drawn in the label's font, in the unvisited colour, with no
// background of its own; the pointer over it is a hand. When the system takes
// the address, the label counts as visited for the rest of its life and
// draws its caption in the visited colour. When it does not, nothing is shown
// and the label stays as it was. The label takes no keyboard focus, is no tab
// stop, has no hover colour and does not blink.
//
// Addresses are opened through OpenAddress() below, which tests replace so
// that no browser starts.
#pragma once

#include <QColor>
#include <QLabel>
#include <QString>
#include <functional>

class TRzURLLabel : public QLabel {
  Q_OBJECT
  // Settable from a Designer layout as dynamic properties.
  Q_PROPERTY(QString URL READ URL WRITE SetURL)
  Q_PROPERTY(QColor UnvisitedColor READ UnvisitedColor WRITE SetUnvisitedColor)
  Q_PROPERTY(QColor VisitedColor READ VisitedColor WRITE SetVisitedColor)

 public:
  explicit TRzURLLabel(QWidget* Parent = nullptr);

  // The address a click opens.
  QString URL() const { return url_; }
  void SetURL(const QString& Value) { url_ = Value; }

  // Sets the text shown and makes the label exactly as wide as that text in
  // its current font; its left edge, top and height stay as they are.
  // REQUIRES: the label's font is final (set it first).
  void SetCaption(const QString& Value);

  QColor UnvisitedColor() const { return unvisitedColor_; }
  void SetUnvisitedColor(const QColor& Value);
  QColor VisitedColor() const { return visitedColor_; }
  void SetVisitedColor(const QColor& Value);

  // True once a click has opened the target.
  bool Visited() const { return visited_; }

 protected:
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

 private:
  // Shows the caption in the colour of its state (visited or not).
  void ApplyColor();

  QString url_;
  QColor unvisitedColor_{0, 0, 255};
  QColor visitedColor_{128, 0, 128};
  bool visited_ = false;
  bool pressed_ = false;
};

// Opens Address with the system's default handler for its kind. Returns true
// when the system took it, false when it could not (an empty or malformed
// address, no handler); shows nothing on failure. Note that on Linux success
// means the desktop's opener was started, not that a page appeared.
bool OpenAddress(const QString& Address);

// What OpenAddress() calls. Returns true on success, as OpenAddress() does.
using TOpenAddressFunc = std::function<bool(const QString& Address)>;

// Puts Func in place of the function OpenAddress() calls and returns the one
// it replaced, so the caller can put that back. An empty Func restores the
// system's own opener (Qt's desktop services). Call from the GUI thread only.
TOpenAddressFunc SetOpenAddress(TOpenAddressFunc Func);
