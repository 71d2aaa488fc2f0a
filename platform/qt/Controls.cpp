// The Qt side of the controls: each a widget of its own, placed in its
// parent's client area.
#include "platform/Controls.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QString>
#include <QVBoxLayout>

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/qt/Widgets.h"

namespace {

// Where a control placed on Parent goes.
QWidget* ClientOf(TControl* Parent) {
  // Children go into the client area, which may be a different widget from the control's outer
  // one. REQUIRES: Parent, when given, already has its peer.
  return Parent ? Parent->GetPeer()->client.data() : nullptr;
}

}  // namespace

QFont ToQFont(const TFont& Font) {
  // As a Designer layout's font: the family alone, in points (the form pins
  // them to pixels at 96 dots per inch, Form.h).
  QFont f;
  // Without a name no family is set, and the toolkit's default face stays.
  if (!Font.Name.empty()) f.setFamilies({ToQString(Font.Name)});
  f.setPointSize(Font.Size);
  if (Font.Style & fsBold) f.setBold(true);
  if (Font.Style & fsItalic) f.setItalic(true);
  if (Font.Style & fsUnderline) f.setUnderline(true);
  return f;
}

// Reads the low three bytes only, so a system colour loses its mark: clBtnText, 0x80000012, would
// come out as red 18, green 0, blue 0. SetFont() therefore picks out clBtnText and clWindowText
// before it converts.
QColor ToQColor(TColor Color) {
  return QColor((GetRValue)(Color), (GetGValue)(Color), (GetBValue)(Color));
}

QWidget* QtWidget(const TControl* Control) {
  return Control ? Control->GetPeer()->widget.data() : nullptr;
}

// ---------------------------------------------------------------- TControl

TControl::TControl(TComponent* Owner, TControl* Parent)
    : TComponent(Owner), parent_(Parent) {}

TControl::~TControl() {
  // The controls placed on this one go first, each with its widget, and
  // then this one's widget, unless the toolkit has freed it already.
  FreeComponents();
  // There is no peer when a derived constructor threw before it reached Attach().
  if (peer_) delete peer_->widget.data();
}

// Takes ownership of the peer a derived constructor has filled. REQUIRES: its widget is set, since
// the size, font and caption methods reach the toolkit through it. A peer that names no client
// area uses its whole widget as one.
void TControl::Attach(std::unique_ptr<Peer> Value) {
  peer_ = std::move(Value);
  if (!peer_->client) peer_->client = peer_->widget;
}

void TControl::Renamed() {
  if (QWidget* w = QtWidget(this)) w->setObjectName(ToQString(Name()));
}

int TControl::Left() const { return QtWidget(this)->x(); }
int TControl::Top() const { return QtWidget(this)->y(); }
int TControl::Width() const { return QtWidget(this)->width(); }
int TControl::Height() const { return QtWidget(this)->height(); }

void TControl::SetBounds(int Left, int Top, int Width, int Height) {
  QtWidget(this)->setGeometry(Left, Top, Width, Height);
}

// Without a parent widget the value is only recorded. Leaving alClient takes the widget out of the
// layout but keeps the geometry it had there, so the caller sets new bounds.
void TControl::SetAlign(TAlign Value) {
  if (Value == align_) return;
  align_ = Value;
  QWidget* parent = ClientOf(parent_);
  if (!parent) return;
  // The parent's client area fills with the control through a layout
  // without margins or spacing.
  QLayout* layout = parent->layout();
  if (Value == alClient) {
    if (!layout) {
      // Constructing the layout with the parent installs it there, so the next alClient control
      // finds it through layout() and is stacked below the first.
      layout = new QVBoxLayout(parent);
      layout->setSpacing(0);
      layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(QtWidget(this));
  } else if (layout) {
    layout->removeWidget(QtWidget(this));
  }
}

// isHidden() tells the control's own state: on a form not yet shown, a control that was not hidden
// itself counts as visible.
bool TControl::Visible() const { return !QtWidget(this)->isHidden(); }
void TControl::SetVisible(bool Value) { QtWidget(this)->setVisible(Value); }

void TControl::SetFont(const TFont& Value) {
  // Taken before font_ changes, because the test below compares the new font with it.
  const TFont old = Font();
  font_ = Value;
  ownFont_ = true;
  QWidget* w = QtWidget(this);
  // Only a new face or size is the widget's font: a new colour alone
  // leaves it as the form pinned it (Form.h, DoCreate()).
  if (Value.Name != old.Name || Value.Size != old.Size ||
      Value.Style != old.Style)
    w->setFont(ToQFont(Value));
  // The window-text colour is every widget's own already.
  if (Value.Color == clBtnText) {
    // A palette role rather than a fixed colour, so the text follows the theme's button colour.
    w->setForegroundRole(QPalette::ButtonText);
  } else if (Value.Color != clWindowText) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, ToQColor(Value.Color));
    w->setPalette(p);
  }
}

// ---------------------------------------------------------------- TPanel

TPanel::TPanel(TControl* Parent) : TControl(Parent) {
  // The constructors here share this order: make the toolkit widget, put it in a peer, then
  // Attach() it. Setters may run only after that, and their static_casts rely on the widget type
  // made here.
  auto peer = std::make_unique<Peer>();
  peer->widget = new QFrame(ClientOf(Parent));
  Attach(std::move(peer));
}

void TPanel::SetBevelOuter(TBevelCut Value) {
  bevelOuter_ = Value;
  auto* frame = static_cast<QFrame*>(QtWidget(this));
  if (Value == bvLowered) {
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setLineWidth(1);
  } else {
    frame->setFrameShape(QFrame::NoFrame);
  }
}

// ---------------------------------------------------------------- TStatusBar

TStatusBar::TStatusBar(TForm* Parent) : TControl(Parent) {
  auto peer = std::make_unique<Peer>();
  auto* bar = new QStatusBar(QtWindow(Parent));
  peer->widget = bar;
  Attach(std::move(peer));
  // The window takes the bar over and lays it out along its bottom edge, outside the client area,
  // which is why the bar is made on the window and not on ClientOf(Parent).
  QtWindow(Parent)->setStatusBar(bar);
  Parent->statusBar_ = this;
}

// The window's layout decides the bar's geometry, so the height is pinned by an equal minimum and
// maximum instead of SetBounds(); the width stays free.
void TStatusBar::SetHeight(int Value) {
  QWidget* bar = QtWidget(this);
  bar->setMinimumSize(0, Value);
  bar->setMaximumSize(QWIDGETSIZE_MAX, Value);
}

void TStatusBar::SetSizeGrip(bool Value) {
  sizeGrip_ = Value;
  static_cast<QStatusBar*>(QtWidget(this))->setSizeGripEnabled(Value);
}

// ---------------------------------------------------------------- TLabel

TLabel::TLabel(TControl* Parent) : TControl(Parent) {
  auto peer = std::make_unique<Peer>();
  auto* label = new QLabel(ClientOf(Parent));
  // Left to itself QLabel guesses the format, and a caption that looks like markup would be drawn
  // as rich text.
  label->setTextFormat(Qt::PlainText);
  peer->widget = label;
  Attach(std::move(peer));
}

void TLabel::SetCaption(std::string_view Value) {
  caption_ = Value;
  static_cast<QLabel*>(QtWidget(this))->setText(ToQString(Value));
  // After setText(), since Fit() measures the text the widget holds.
  Fit();
}

// Moves nothing by itself; Fit() reads alignment_ the next time it runs to choose the edge that
// stays in place.
void TLabel::SetAlignment(TAlignment Value) {
  alignment_ = Value;
  static_cast<QLabel*>(QtWidget(this))
      ->setAlignment(Value == taRightJustify
                         ? Qt::AlignRight | Qt::AlignTop
                         : Qt::AlignLeft | Qt::AlignVCenter);
}

void TLabel::SetAutoSize(bool Value) {
  autoSize_ = Value;
  Fit();
}

// Shrinks or grows the label to its text, one line high. Left-aligned, the left edge stays;
// right-aligned, the right one does.
void TLabel::Fit() {
  if (!autoSize_) return;
  auto* l = static_cast<QLabel*>(QtWidget(this));
  const QFontMetrics fm = l->fontMetrics();
  const QSize size(fm.horizontalAdvance(l->text()), fm.height());
  QRect r = l->geometry();
  // QRect's right() is the last column inside. With left 10 and width 50 it is 59; a text 30 wide
  // gives left 59 + 1 - 30 = 30, and so again ends at column 59.
  if (alignment_ == taRightJustify) r.setLeft(r.right() + 1 - size.width());
  r.setSize(size);
  l->setGeometry(r);
}

// ---------------------------------------------------------------- TMemo

TMemo::TMemo(TControl* Parent) : TControl(Parent) {
  auto peer = std::make_unique<Peer>();
  auto* memo = new QPlainTextEdit(ClientOf(Parent));
  memo->setFocusPolicy(Qt::StrongFocus);
  memo->setFrameShape(QFrame::Box);
  memo->setFrameShadow(QFrame::Plain);
  memo->setLineWidth(1);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab moves on to the next control instead of typing a tab character.
  memo->setTabChangesFocus(true);
  memo->setUndoRedoEnabled(false);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  peer->widget = memo;
  Attach(std::move(peer));
}

std::string TMemo::Text() const {
  return static_cast<QPlainTextEdit*>(QtWidget(this))
      ->toPlainText()
      .toStdString();
}

// Replaces the whole text. This works on a read-only memo too, since read-only stops the player's
// edits, not the program's.
void TMemo::SetText(std::string_view Value) {
  static_cast<QPlainTextEdit*>(QtWidget(this))->setPlainText(ToQString(Value));
}

void TMemo::SetReadOnly(bool Value) {
  readOnly_ = Value;
  auto* memo = static_cast<QPlainTextEdit*>(QtWidget(this));
  // Comes before the flags below, because setReadOnly() sets the interaction flags itself and
  // would overwrite them. With false it brings back the editing flags.
  memo->setReadOnly(Value);
  // Read-only, the text can still be selected and gone through by keys.
  if (Value)
    memo->setTextInteractionFlags(Qt::TextSelectableByKeyboard |
                                  Qt::TextSelectableByMouse);
}

// ---------------------------------------------------------------- TButton

TButton::TButton(TControl* Parent) : TControl(Parent) {
  auto peer = std::make_unique<Peer>();
  auto* button = new QPushButton(ClientOf(Parent));
  // In a dialog Qt makes push buttons auto-default, and Enter could then press one that the player
  // did not choose.
  button->setAutoDefault(false);
  button->setDefault(false);
  // The button is also the connection's context, so the connection ends with the widget, which
  // ~TControl() deletes, and the captured control is not called after its end. Guarded() keeps a
  // handler's exception from passing through the toolkit's signal code.
  QObject::connect(button, &QPushButton::clicked, button, [this] {
    Guarded([&] {
      if (OnClick) OnClick(this);
    });
  });
  peer->widget = button;
  Attach(std::move(peer));
}

void TButton::SetCaption(std::string_view Value) {
  caption_ = Value;
  static_cast<QPushButton*>(QtWidget(this))->setText(ToQString(Value));
}

// Goes through the widget, so OnClick runs by the same path as for a mouse click, and a disabled
// button does nothing.
void TButton::Click() { static_cast<QPushButton*>(QtWidget(this))->click(); }
