#include "platform/Image.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "platform/qt/Pixels.h"
#include "platform/qt/Widgets.h"

TImage::TImage(TControl* Parent)
    : TControl(Parent), picture_(std::make_unique<TPicture>()) {
  auto peer = std::make_unique<Peer>();
  peer->widget =
      new QtImage(this, Parent ? Parent->GetPeer()->client : nullptr);
  Attach(std::move(peer));
}

TImage::~TImage() {
  // The widget goes first: it draws from the picture.
  delete QtWidget(this);
}

TCanvas* TImage::Canvas() {
  TBitmap* bitmap = picture_->Bitmap();
  QWidget* w = QtWidget(this);
  bitmap->SetRatio(w->devicePixelRatioF());
  if (bitmap->Width() == 0 || bitmap->Height() == 0)
    bitmap->SetSize(w->width(), w->height());
  return bitmap->Canvas();
}

void TImage::SetTransparent(bool Value) {
  transparent_ = Value;
  QtWidget(this)->update();
}

void TImage::Update() {
  if (auto* w = static_cast<QtImage*>(QtWidget(this))) w->Update();
}

QtImage::QtImage(TImage* Image, QWidget* Parent)
    : QWidget(Parent), image_(Image) {
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  image_->Picture()->OnChange = [this](TObject*) { update(); };
  frameTimer_.setSingleShot(true);
  frameTimer_.setTimerType(Qt::PreciseTimer);
  connect(&frameTimer_, &QTimer::timeout, this, &QtImage::Flush);
  image_->Picture()->Bitmap()->Canvas()->OnChanged = [this] { Schedule(); };
}

QtImage::~QtImage() {
  image_->Picture()->OnChange = nullptr;
  image_->Picture()->Bitmap()->Canvas()->OnChanged = nullptr;
}

// The first drawing after a flush schedules the next one: at once when the
// last flush is a frame or more ago, else when its frame is over.
void QtImage::Schedule() {
  if (flushPending_) return;
  flushPending_ = true;
  const qint64 since =
      lastFlush_.isValid() ? lastFlush_.elapsed() : TImage::kFrameMs;
  if (since >= TImage::kFrameMs)
    QMetaObject::invokeMethod(this, &QtImage::Flush, Qt::QueuedConnection);
  else
    frameTimer_.start(int(TImage::kFrameMs - since));
}

void QtImage::Update() {
  if (!flushPending_) return;
  frameTimer_.stop();
  Flush();
}

// Turns all the drawing since the last flush into one repaint. At a ratio
// that is not a whole number a device pixel on the changed area's edge
// also shows part of the pixel beside it, and the toolkit may leave it out
// of the repaint: one more pixel all round takes it in.
void QtImage::Flush() {
  flushPending_ = false;
  lastFlush_.start();
  const TRect r = image_->Picture()->Bitmap()->Canvas()->TakeChanged();
  if (r.IsEmpty()) return;
  QRect changed(r.Left, r.Top, r.Width(), r.Height());
  const double ratio = devicePixelRatioF();
  if (ratio != std::floor(ratio)) changed.adjust(-1, -1, 1, 1);
  update(changed);
}

void QtImage::paintEvent(QPaintEvent* Event) {
  // The screen's ratio may have changed since the last paint (the window
  // moved to another screen): the bitmap follows it before it is shown.
  TBitmap& bitmap = *image_->Picture()->Bitmap();
  bitmap.SetRatio(devicePixelRatioF());
  // The bitmap's own pixels, not copied.
  const QImage image = QtView(bitmap.Shown(), image_->Transparent());
  if (image.isNull()) return;
  const double ratio = image.devicePixelRatio();
  QPainter painter(this);
  for (const QRect& r : Event->region()) {
    // The device pixels under r, shown one for one.
    const QRect part =
        QRect(QPoint(int(std::floor(r.left() * ratio)),
                     int(std::floor(r.top() * ratio))),
              QPoint(int(std::ceil((r.right() + 1) * ratio)) - 1,
                     int(std::ceil((r.bottom() + 1) * ratio)) - 1)) &
        image.rect();
    if (!part.isEmpty())
      painter.drawImage(QPointF(part.topLeft()) / ratio, image, part);
  }
}
