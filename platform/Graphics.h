// Canvas, bitmap and picture: the drawing surfaces of the program.
//
// A TBitmap owns a picture of 32-bit pixels (a TPixels, Pixels.h) and one
// TCanvas that draws on it. Every drawing operation writes all the pixels it
// covers, exactly: fills, copies, single pixels and lines go straight to the
// picture's rows, and only text is rasterised by the toolkit (crisp, without
// smoothing; Text.h). Whatever falls outside the picture is clipped. None of
// it needs a toolkit but for the text.
//
// Device pixels. A bitmap shown on a screen whose device pixel ratio is not
// 1 (SetRatio) also keeps its picture at the screen's resolution, and every
// operation brings the device pixels it covers up to date. The logical
// pixels stay the truth: the operations write them exactly as above, and
// Pixels reads them, at any ratio.
//  - Text is rasterised anew at device resolution, as sharp as the toolkit's
//    own, in a box whose edges are rounded to whole device pixels.
//  - Everything else shows, in each device pixel, the average of the logical
//    pixels under it, weighted by area. At a whole ratio that makes each
//    logical pixel a whole square of device pixels. At a fractional one each
//    logical pixel gets the same share (at 1.5: one device pixel of its own
//    and half of one shared with a neighbour), so no row of a tile's bevel
//    doubles where the next one doesn't, and a square of logical pixels that
//    starts and ends on whole device pixels (a 16-pixel tile at every ratio
//    in quarters) shows alike wherever it stands: tiles of one kind look the
//    same, and lines drawn at the same phase (the grid) have one width.
//    Rounding lines or pixels to whole device pixels instead would make a
//    tile drawn pixel by pixel look unlike a copied one; the average reads
//    the logical pixels alone, so every way of drawing gives one picture, and
//    a new ratio gives the picture that drawing at it would have given (but
//    for a text drawn over in part, which then shows averaged).
// Ratios below 1 count as 1.
//
// Use a canvas only on the thread that made its bitmap.
//
// <windows.h> defines TextOut as a macro (TextOutA, or TextOutW for
// Unicode). The canvas's TextOut keeps its name even where <windows.h> came
// first, and a call spelt TextOut reaches it wherever the macro renames the
// call: TextOutA and TextOutW forward to it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Pixels.h"
#include "platform/Types.h"

struct TPen {
  TColor Color = clBlack;  // lines are always one pixel wide and solid
};

struct TBrush {
  TColor Color = clWhite;  // the brush is always solid
};

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4 };
using TFontStyles = unsigned;  // TFontStyle flags

struct TFont {
  // Empty means the default face: a small sans-serif face that can show
  // Chinese text.
  std::string Name;
  int Size = 8;  // points, at 96 pixels per inch
  TColor Color = clBlack;
  TFontStyles Style = 0;
  friend bool operator==(const TFont&, const TFont&) = default;
};

class TBitmap;

#pragma push_macro("TextOut")
#undef TextOut

class TCanvas {
 public:
  TPen Pen;
  TBrush Brush;
  TFont Font;

  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;
  ~TCanvas();

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Fills Rect with the brush colour; the right and bottom edges are
  // excluded.
  void FillRect(const TRect& Rect);

  // Copies Source of Canvas onto Dest of this canvas, pixel for pixel.
  // REQUIRES: Dest and Source have the same size. Canvas may be this canvas,
  // and the two rectangles may overlap.
  void CopyRect(const TRect& Dest, const TCanvas* Canvas, const TRect& Source);

  // The colour of pixel (X, Y), or TColor(-1) (no colour) outside the canvas.
  TColor Pixels(int X, int Y) const;
  // Sets pixel (X, Y); nothing happens outside the canvas.
  void SetPixels(int X, int Y, TColor Color);

  // Moves the pen to (X, Y) without drawing.
  void MoveTo(int X, int Y);
  // Draws a line in the pen colour from the pen position up to, but not
  // including, (X, Y), and moves the pen there.
  void LineTo(int X, int Y);

  // Draws Text (UTF-8) in Font with its top-left corner at (X, Y), on a
  // background box filled with the brush colour. The pen moves to the box's
  // top-right corner.
  void TextOut(int X, int Y, const std::string& Text);
  // For calls that <windows.h>'s TextOut macro renamed.
  void TextOutA(int X, int Y, const std::string& Text) { TextOut(X, Y, Text); }
  void TextOutW(int X, int Y, const std::string& Text) { TextOut(X, Y, Text); }
  // The size in pixels of the box that TextOut would fill for Text.
  int TextWidth(const std::string& Text) const;
  int TextHeight(const std::string& Text) const;

  // For whoever shows the canvas: the bounding rectangle of every pixel
  // drawn since the last call (empty when nothing was), whether or not its
  // colour changed. A new size or picture counts as drawing all of it.
  TRect TakeChanged();
  // Called at the first drawing after TakeChanged() (or creation).
  std::function<void()> OnChanged;

  // A copy of the picture as it stands: later drawing leaves it alone.
  TPixels Snapshot() const;
  // The same at device resolution, its Ratio set; at ratio 1 the same as
  // Snapshot().
  TPixels DeviceSnapshot() const;

 private:
  friend class TBitmap;
  TCanvas();

  // Called by the bitmap whenever it replaced its picture or its ratio:
  // draws on Image from now on, remakes the device picture from it at Ratio
  // and the texts showing.
  void Rebind(TPixels& Image, double Ratio);
  // Counts r as drawn, for TakeChanged().
  void Drawn(const TRect& r);
  // After the logical pixels of r were written: forgets the texts that r
  // draws over, brings the device pixels over r up to date and counts r as
  // drawn.
  void Wrote(const TRect& r);
  void Resample(const TRect& r);

  // A text rendered in one font on one paper, at 1 and at the ratio.
  struct TextBox;
  std::shared_ptr<const TextBox> Render(const std::string& text,
                                        const TFont& font, TColor paper);
  void DeviceText(int x, int y, const TextBox& box);

  // What a device pixel of a column or row shows: all of logical pixel `at`
  // when `weight` is 256, else weight/256 of it and the rest of at + 1.
  struct Tap {
    int at;
    int weight;
  };

  // A text that TextOut drew and nothing has drawn over since.
  struct Showing {
    int x, y;
    std::shared_ptr<const TextBox> box;
  };

  TPixels* image_ = nullptr;  // the bitmap's picture, in logical pixels
  double ratio_ = 1;
  // The picture at the ratio, made and written by the canvas; null at 1.
  TPixels device_;
  std::uint32_t* bits_ = nullptr;  // the picture's first row
  int stride_ = 0;                 // pixels from one row to the next
  int width_ = 0;
  int height_ = 0;
  std::uint32_t* devBits_ = nullptr;  // the device picture; null at ratio 1
  int devStride_ = 0;
  int devWidth_ = 0;
  int devHeight_ = 0;
  std::vector<Tap> across_;  // for each device column, at a fractional ratio
  std::vector<Tap> down_;    // and row
  int penX_ = 0;
  int penY_ = 0;
  TRect drawn_;
  // The text drawn last, kept because the same score text is drawn again
  // several times a tick.
  std::shared_ptr<const TextBox> lastText_;
  std::vector<Showing> texts_;
};

#pragma pop_macro("TextOut")

class TBitmap {
 public:
  // An empty bitmap (0 x 0) whose canvas has a white brush, a black pen and
  // the default font.
  TBitmap();
  ~TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // A new size keeps the pixels that still fit and paints the new area with
  // the canvas's brush. The picture holds no pixels while either side is 0.
  void SetWidth(int Value);
  void SetHeight(int Value);
  void SetSize(int Width, int Height);

  // The canvas: owned by the bitmap, the same object for its whole life.
  TCanvas* Canvas() { return canvas_.get(); }
  const TCanvas* Canvas() const { return canvas_.get(); }

  // Loads the numbered bitmap resource Id from the program's own resources
  // (Resources.h). Throws EResNotFound naming Id when there is no such
  // resource, EInvalidGraphic when it is no bitmap the program reads
  // (Bmp.h); the bitmap is then left as it was.
  void LoadFromResourceID(int Id);
  // The same for the bitmap resource named Name.
  void LoadFromResourceName(const std::string& Name);
  // Makes the pixels a copy of Source's (the canvas's settings and the
  // ratio stay).
  void Assign(const TBitmap& Source);

  // The device pixel ratio of the screen that shows the bitmap: 1 for a new
  // bitmap. A new ratio keeps the logical pixels and remakes the device
  // picture from them; the texts that nothing has drawn over since TextOut
  // drew them are rasterised anew. It counts as no drawing.
  double Ratio() const { return ratio_; }
  void SetRatio(double Value);

  // The picture as a screen at Ratio() shows it, for painting it there: the
  // device picture (its Ratio set) or, at ratio 1, the logical one. Null
  // while the bitmap is empty; valid until the next change of size, picture
  // or ratio.
  const TPixels& Shown() const;

  // Called after the size or the whole picture changed (not after drawing).
  TNotifyEvent OnChange;

 private:
  void Load(const std::string& name);
  void Replace(TPixels image, int width, int height);

  int width_ = 0;
  int height_ = 0;
  double ratio_ = 1;
  TPixels image_;
  std::unique_ptr<TCanvas> canvas_;
};

// Holds one bitmap of its own. Assigning a bitmap copies it; OnChange is
// called whenever the held bitmap is assigned or changes its size or picture.
class TPicture : public TObject {
 public:
  TPicture();
  ~TPicture();
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  TBitmap* Bitmap() { return bitmap_.get(); }
  const TBitmap* Bitmap() const { return bitmap_.get(); }
  // Copies Value's pixels into the held bitmap; null empties it.
  void SetBitmap(const TBitmap* Value);

  TNotifyEvent OnChange;

 private:
  std::unique_ptr<TBitmap> bitmap_;
};
