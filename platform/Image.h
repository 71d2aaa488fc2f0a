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
// A Transparent image shows its parent where its bitmap's pixels are
// transparent (a picture loaded with an alpha channel, as the icon is).
//
// The image never takes the keyboard focus and asks for no particular size:
// its place, or its Align, gives it one.
#pragma once

#include <memory>

#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/Types.h"

class TImage : public TControl {
 public:
  explicit TImage(TControl* Parent);
  ~TImage() override;

  TPicture* Picture() { return picture_.get(); }
  // The picture's bitmap's canvas, the bitmap first made the image's size if
  // it was empty. Owned by the picture; valid while the image lives.
  TCanvas* Canvas();

  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);

  // Shows what has been drawn so far now, without waiting for the frame
  // (forms call it after a key's handler, so that a key's effect is never
  // gathered into a later frame).
  void Update();

  // One frame of a 60 Hz display, in milliseconds.
  static constexpr int kFrameMs = 16;

 private:
  std::unique_ptr<TPicture> picture_;
  bool transparent_ = false;
};
