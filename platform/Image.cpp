#include "platform/Image.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "platform/qt/Pixels.h"

TImage::TImage(QWidget* Parent)
    : QWidget(Parent), picture_(std::make_unique<TPicture>()) {
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  picture_->OnChange = [this](TObject*) { update(); };
  frameTimer_.setSingleShot(true);
  frameTimer_.setTimerType(Qt::PreciseTimer);
  connect(&frameTimer_, &QTimer::timeout, this, &TImage::Flush);
  picture_->Bitmap()->Canvas()->OnChanged = [this] { Schedule(); };
}

TImage::~TImage() { picture_->Bitmap()->Canvas()->OnChanged = nullptr; }

TCanvas* TImage::Canvas() {
  TBitmap* bitmap = picture_->Bitmap();
  bitmap->SetRatio(devicePixelRatioF());
  if (bitmap->Width() == 0 || bitmap->Height() == 0)
    bitmap->SetSize(width(), height());
  return bitmap->Canvas();
}

// The first drawing after a flush schedules the next one: at once when the
// last flush is a frame or more ago, else when its frame is over.
void TImage::Schedule() {
  if (flushPending_) return;
  flushPending_ = true;
  const qint64 since = lastFlush_.isValid() ? lastFlush_.elapsed() : kFrameMs;
  if (since >= kFrameMs)
    QMetaObject::invokeMethod(this, &TImage::Flush, Qt::QueuedConnection);
  else
    frameTimer_.start(int(kFrameMs - since));
}

void TImage::Update() {
  if (!flushPending_) return;
  frameTimer_.stop();
  Flush();
}

// Turns all the drawing since the last flush into one repaint. At a ratio
// that is not a whole number a device pixel on the changed area's edge
// also shows part of the pixel beside it, and the toolkit may leave it out
// of the repaint: one more pixel all round takes it in.
void TImage::Flush() {
  flushPending_ = false;
  lastFlush_.start();
  const TRect r = picture_->Bitmap()->Canvas()->TakeChanged();
  if (r.IsEmpty()) return;
  QRect changed(r.Left, r.Top, r.Width(), r.Height());
  const double ratio = devicePixelRatioF();
  if (ratio != std::floor(ratio)) changed.adjust(-1, -1, 1, 1);
  update(changed);
}

void TImage::paintEvent(QPaintEvent* Event) {
  // The screen's ratio may have changed since the last paint (the window
  // moved to another screen): the bitmap follows it before it is shown.
  TBitmap& bitmap = *picture_->Bitmap();
  bitmap.SetRatio(devicePixelRatioF());
  // The bitmap's own pixels, not copied.
  const QImage image = QtView(bitmap.Shown());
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
