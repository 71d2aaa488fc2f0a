// Image: a control that shows a picture's bitmap and gives its canvas.
//
// The image owns one TPicture. Canvas() is the canvas of the picture's
// bitmap; when the bitmap is still empty (0 x 0), it first gets the image's
// current size, painted with the canvas's brush (white). The bitmap may be
// resized at will: its canvas stays the same object, so a board that
// borrowed it draws on.
//
// The control paints the bitmap at its top-left corner, unscaled, at the
// device pixel ratio of its screen: the bitmap is given that ratio (see
// TBitmap::SetRatio) when the canvas is first asked for and whenever a paint
// finds the ratio changed, so a window moved to another screen is shown
// sharp there at its next repaint. Where the bitmap does not reach, its
// parent shows through. It repaints from the bitmap alone: whatever covered,
// minimised or restored the window, nobody has to draw again.
//
// Drawing on the canvas schedules a repaint of the bounding rectangle of
// everything drawn (the canvas's TakeChanged()); a new size or a new picture
// repaints the whole control. These repaints come at most once a frame
// (kFrameMs): drawing that follows faster (a 1 ms game clock) is gathered
// into the next frame, at most that much later, while drawing after a quiet
// frame, or before Update(), is shown at once.
//
// The image never takes the keyboard focus and asks for no particular size:
// its parent's layout gives it one.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "platform/Graphics.h"
#include "platform/Types.h"

class TImage : public QWidget, public TObject {
  Q_OBJECT

 public:
  explicit TImage(QWidget* Parent = nullptr);
  ~TImage() override;

  TPicture* Picture() { return picture_.get(); }
  // The picture's bitmap's canvas, the bitmap first made the image's size if
  // it was empty. Owned by the picture; valid while the image lives.
  TCanvas* Canvas();

  // Shows what has been drawn so far now, without waiting for the frame
  // (forms call it after a key's handler, so that a key's effect is never
  // gathered into a later frame).
  void Update();

  int Width() const { return width(); }
  int Height() const { return height(); }

  QSize sizeHint() const override { return QSize(0, 0); }
  QSize minimumSizeHint() const override { return QSize(0, 0); }

  // One frame of a 60 Hz display, in milliseconds.
  static constexpr int kFrameMs = 16;

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  void Schedule();
  void Flush();

  std::unique_ptr<TPicture> picture_;
  bool flushPending_ = false;
  QElapsedTimer lastFlush_;  // invalid until the first flush
  QTimer frameTimer_;        // single shot: the flush that waits for a frame
};
