// The Qt side of the components: the widgets behind forms, controls and
// menus, for this folder's files, the system folders over Qt and tests.
//
// Every control has one widget of its own, made by its constructor and
// freed with it; a form's is a QtForm, whose central widget is the form's
// client area, where the form's controls are placed. A menu item is a
// QAction, or, once it has items of its own, a QMenu's menu action. The
// widgets carry the components' names as their object names.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <string_view>

#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/Image.h"
#include "platform/Menus.h"

class QAction;
class QEventLoop;
class QMenu;
class QMenuBar;

struct TControl::Peer {
  QPointer<QWidget> widget;  // null once the toolkit has freed it
  // Where the control's own controls go: the widget itself, or a form's
  // client area.
  QPointer<QWidget> client;
};

struct TMenuItem::Peer {
  QPointer<QAction> action;
  QPointer<QMenu> menu;  // once the item has items of its own
};

struct TMainMenu::Peer {
  QPointer<QMenuBar> bar;
};

// A form's window: the frame, title bar, menu bar, client area and status
// bar, and everything the form's contract (Form.h) asks of the window
// system. It frees its form when the toolkit frees it first (as the child
// of an owner's window, or deferred after Release()).
class QtForm : public QMainWindow {
  Q_OBJECT

 public:
  QtForm(TForm* Form, QWidget* Owner);
  ~QtForm() override;

  TForm* Form() const { return form_; }

  void UpdateFlags();
  void ApplyBorderStyle();
  void FollowScreen();
  int OuterWidth() const;
  int OuterHeight() const;
  int ClientHeight() const;
  void SetOuterWidth(int Value);
  void SetOuterHeight(int Value);
  void SetClientWidth(int Value);
  void SetClientHeight(int Value);
  void Close() { close(); }
  void PinFonts();

  // Modal showing: each system's own (desktop/FormModal.cpp,
  // web/FormModal.cpp).
  int ShowModal();
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int Value);
  void Release();

  // Called by the form's destructor: the window is being freed with it.
  void Detach() { form_ = nullptr; }

 protected:
  bool event(QEvent* Event) override;
  bool nativeEvent(const QByteArray& EventType, void* Message,
                   qintptr* Result) override;
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  QMargins Frame() const;
  int MenuHeight(int Width) const;
  // Resizes the toolkit window (menu bar included) and lays out the children.
  void Resize(int Width, int Height);
  void ApplyRequests();
  void Realign();
  void Centre();
  // The frame may have changed: meet the outer size asked for, and centre
  // again the first time the real frame is known.
  void FrameChanged();
  // The deferred half of resizeEvent(): fires OnResize.
  void Resized();
  // The form was hidden while a modal showing of it ran: ends the showing
  // (ModalResult mrCancel unless one was set) and frees the form later if
  // Release() was asked meanwhile. Also called by the destructor of a form
  // freed while the showing runs. Each system's own, like ShowModal().
  void ModalClosed();

  TForm* form_;
  // Requests still to be met; -1 for none.
  int outerWidth_ = -1;
  int outerHeight_ = -1;
  int clientWidth_ = -1;
  int clientHeight_ = -1;
  QMargins appliedFrame_;  // the frame the requests were last applied for
  bool resizing_ = false;  // inside Resize()
  bool resized_ = false;   // Resized() is on its way
  bool shown_ = false;
  bool recentred_ = false;  // centred again with the real frame
  QMargins centredFrame_;
  int modalResult_ = TForm::mrNone;
  bool modal_ = false;               // a modal showing runs
  bool release_ = false;             // Release() was asked while it ran
  QEventLoop* modalLoop_ = nullptr;  // the desktop's, while ShowModal() runs
};

// An image's widget: paints the image's bitmap (Image.h says how).
class QtImage : public QWidget {
  Q_OBJECT

 public:
  QtImage(TImage* Image, QWidget* Parent);
  ~QtImage() override;

  TImage* Image() const { return image_; }
  void Update();

  QSize sizeHint() const override { return QSize(0, 0); }
  QSize minimumSizeHint() const override { return QSize(0, 0); }

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  void Schedule();
  void Flush();

  TImage* image_;
  bool flushPending_ = false;
  QElapsedTimer lastFlush_;  // invalid until the first flush
  QTimer frameTimer_;        // single shot: the flush that waits for a frame
};

// The widget of a control, a form's window, a menu item's action and menu
// (null while it has no items), a main menu's bar; null for null.
QWidget* QtWidget(const TControl* Control);
QtForm* QtWindow(const TForm* Form);
QAction* QtAction(const TMenuItem* Item);
QMenu* QtMenu(const TMenuItem* Item);
QMenuBar* QtMenuBar(const TMainMenu* Menu);
// The form whose window Window is; null for any other widget.
TForm* FormOf(const QWidget* Window);

// Qt's string of a text of ours (UTF-8).
inline QString ToQString(std::string_view Text) {
  return QString::fromUtf8(Text.data(), qsizetype(Text.size()));
}

// Qt's face of a font of ours (its colour aside), and of a plain colour.
QFont ToQFont(const TFont& Font);
QColor ToQColor(TColor Color);
