// Canvas, bitmap and picture: the drawing surfaces of the program.
//
// A TBitmap owns a 32-bit image and exactly one TCanvas, which lives as long
// as the bitmap and survives every change of its size. All pixel work (fills,
// copies, single pixels, lines) goes straight to the image's scanlines and is
// exact; text is the only thing the toolkit rasterises.
//
// A canvas remembers which pixels really changed since the last call of
// TakeChanged(): an operation that writes the colours already there changes
// nothing. Whoever shows the canvas listens to OnChanged, which fires once
// each time the canvas goes from unchanged to changed.
//
// Drawing a field of tiles again and again is cheap: the canvas remembers,
// for each 16 x 16 block on the 16-pixel grid, the tile copied or the colour
// filled into it last, and skips a copy or fill that would put the same
// pixels there again. Any other change of the block forgets it.
#pragma once

#include <bit>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Types.h"

class QImage;

class TBitmap;

struct TPen {
  TColor Color = clBlack;  // lines are always one pixel wide and solid
};

struct TBrush {
  TColor Color = clWhite;  // the brush is always solid
};

struct TFont {
  // Empty means the default face: a small sans-serif face that can show
  // Chinese text.
  std::string Name;
  int Size = 8;  // points, at 96 pixels per inch
  TColor Color = clBlack;
};

class TCanvas {
 public:
  TPen Pen;
  TBrush Brush;
  TFont Font;

  // Fills Rect with the brush colour; the right and bottom edges are
  // excluded. Parts outside the canvas are clipped.
  void FillRect(const TRect& Rect) {
    // A block filled again with its colour is answered here, without a
    // call: the board repeats such fills by the hundred every tick.
    if (const Block* b = Remembered(Rect);
        b && b->kind == Block::kFill && b->fill == ToRgb32(Brush.Color))
      return;
    Fill(Rect);
  }

  // Copies Source of Canvas onto Dest of this canvas, pixel for pixel.
  // REQUIRES: Dest and Source have the same size. Parts that fall outside
  // either canvas are clipped.
  void CopyRect(const TRect& Dest, const TCanvas* Canvas, const TRect& Source) {
    // Likewise a tile copied again onto its block.
    if (const Block* b = Canvas != this ? Remembered(Dest) : nullptr;
        b && b->kind == Block::kCopy && b->source == Canvas &&
        b->sourceX == Source.Left && b->sourceY == Source.Top &&
        b->sourceVersion == Canvas->version_ &&
        Source.Right - Source.Left == kBlock &&
        Source.Bottom - Source.Top == kBlock)
      return;
    Copy(Dest, Canvas, Source);
  }

  // The colour of pixel (X, Y); -1 (not a colour) outside the canvas.
  TColor Pixels(int X, int Y) const {
    if (!Inside(X, Y)) return TColor(-1);
    return FromRgb32(bits_[Y * stride_ + X]);
  }
  // Sets pixel (X, Y); nothing happens outside the canvas.
  void SetPixels(int X, int Y, TColor Color) {
    if (!Inside(X, Y)) return;
    std::uint32_t& p = bits_[Y * stride_ + X];
    const std::uint32_t v = ToRgb32(Color);
    if (p == v) return;
    p = v;
    Changed(Rect(X, Y, X + 1, Y + 1));
  }

  // Moves the pen to (X, Y) without drawing.
  void MoveTo(int X, int Y) {
    penX_ = X;
    penY_ = Y;
  }
  // Draws a one-pixel line in Pen.Color from the pen position up to, but not
  // including, (X, Y), and moves the pen there.
  void LineTo(int X, int Y);

  // Draws Text (UTF-8) in Font with its top-left corner at (X, Y). The text's
  // background box is filled with the brush colour.
  void TextOut(int X, int Y, const std::string& Text);
  // The width in pixels that TextOut would cover for Text.
  int TextWidth(const std::string& Text);
  // The height in pixels that TextOut covers.
  int TextHeight(const std::string& Text);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // With Plain set, every operation writes all its pixels and nothing is
  // remembered or skipped: the reference that the shortcuts are checked
  // against. Off on a new canvas.
  void SetPlain(bool Plain) {
    plain_ = Plain;
    for (Block& b : blocks_) b.kind = Block::kUnknown;
  }

  // The pixels that changed since the last call, as one bounding rectangle
  // (empty when nothing changed); the record starts afresh.
  TRect TakeChanged();
  // Fires when the first change after TakeChanged() (or creation) happens.
  std::function<void()> OnChanged;

  // The image behind the canvas, for showing it. Do not keep a copy of the
  // QImage across drawing (the pixels are written in place): take
  // Snapshot() for that.
  const QImage& Image() const;
  QImage Snapshot() const;

  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;
  ~TCanvas();

 private:
  friend class TBitmap;
  explicit TCanvas(TBitmap* owner);

  // Called by the bitmap whenever its image was replaced.
  void Rebind();

  // Red and blue trade places: a half turn of the word swaps them.
  static constexpr std::uint32_t ToRgb32(TColor c) {
    return 0xFF000000u | (c & 0xFF00) | std::rotl(c & 0x00FF00FFu, 16);
  }
  static constexpr TColor FromRgb32(std::uint32_t p) {
    return (p & 0xFF00) | std::rotl(p & 0x00FF00FFu, 16);
  }
  bool Inside(int x, int y) const {
    // Negative coordinates turn into large unsigned ones.
    return unsigned(x) < unsigned(width_) && unsigned(y) < unsigned(height_);
  }
  void Changed(const TRect& r) {
    // A single pixel (always one inside the canvas) forgets its one block.
    if (r.Right - r.Left == 1 && r.Bottom - r.Top == 1)
      blocks_[std::size_t(unsigned(r.Top) / kBlock) * blockColumns_ +
              unsigned(r.Left) / kBlock]
          .kind = Block::kUnknown;
    else
      Forget(r);
    Stamp(r);
  }
  // The record of a change, but for forgetting what the blocks were given.
  void Stamp(const TRect& r) {
    version_ = ++versions_;
    const bool first = changed_.IsEmpty();
    if (first) {
      changed_ = r;
    } else {
      if (r.Left < changed_.Left) changed_.Left = r.Left;
      if (r.Top < changed_.Top) changed_.Top = r.Top;
      if (r.Right > changed_.Right) changed_.Right = r.Right;
      if (r.Bottom > changed_.Bottom) changed_.Bottom = r.Bottom;
    }
    if (first && OnChanged) OnChanged();
  }
  TRect Clip(const TRect& r) const;

  // What a block of the grid was last given as a whole.
  struct Block {
    enum Kind : std::uint8_t { kUnknown, kCopy, kFill } kind = kUnknown;
    const TCanvas* source = nullptr;
    int sourceX = 0;
    int sourceY = 0;
    std::uint64_t sourceVersion = 0;
    std::uint32_t fill = 0;
  };
  static constexpr int kBlock = 16;
  Block* GridBlock(const TRect& r);
  // The block that r covers exactly, when r is one block of the grid inside
  // the canvas and shortcuts are on; null otherwise.
  Block* Remembered(const TRect& r) {
    if (plain_ || ((r.Left | r.Top) & (kBlock - 1)) != 0 ||
        r.Right - r.Left != kBlock || r.Bottom - r.Top != kBlock ||
        r.Left < 0 || r.Top < 0 || r.Right > width_ || r.Bottom > height_)
      return nullptr;
    return &blocks_[std::size_t(r.Top / kBlock) * blockColumns_ +
                    r.Left / kBlock];
  }
  // FillRect and CopyRect past the shortcut above.
  void Fill(const TRect& Rect);
  void Copy(const TRect& Dest, const TCanvas* Canvas, const TRect& Source);
  void Forget(const TRect& r);

  struct TextKey;
  struct TextCache;
  const QImage& RenderText(const std::string& text);

  TBitmap* owner_;
  std::uint32_t* bits_ = nullptr;
  int stride_ = 0;  // in pixels
  int width_ = 0;
  int height_ = 0;
  int penX_ = 0;
  int penY_ = 0;
  TRect changed_;
  // Stamped afresh from one counter for all canvases at every real change,
  // so a remembered copy never matches a different source.
  inline static std::uint64_t versions_ = 0;
  std::uint64_t version_ = 0;
  bool plain_ = false;
  std::vector<Block> blocks_;
  int blockColumns_ = 0;
  std::unique_ptr<TextCache> text_;
};

class TBitmap {
 public:
  // An empty bitmap (0 x 0) with a fresh canvas: white brush, black pen,
  // the default font.
  TBitmap();
  ~TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const;
  int Height() const;
  // Changing the size keeps the pixels that still fit and paints the new
  // area with the canvas's brush; the canvas stays the same object.
  void SetWidth(int Value);
  void SetHeight(int Value);
  void SetSize(int Width, int Height);

  TCanvas* Canvas() { return canvas_.get(); }
  const TCanvas* Canvas() const { return canvas_.get(); }

  // Loads the numbered bitmap resource Id from the program's own resources.
  // Throws EResNotFound naming the id when there is no such resource; the
  // bitmap is left as it was.
  void LoadFromResourceID(int Id);
  // Replaces the pixels with a copy of Source's (the canvas settings stay).
  void Assign(const TBitmap& Source);
  // Replaces the pixels with a copy of Image, converted to 32 bits.
  void LoadFromImage(const QImage& Image);

  // Fires after the size or the whole picture changed (not after drawing).
  TNotifyEvent OnChange;

  const QImage& Image() const { return *image_; }

 private:
  friend class TCanvas;
  QImage& Image() { return *image_; }

  void Replace(QImage image);
  void Replace(QImage image, int width, int height);

  // The size as set; the image is empty while either is 0.
  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<QImage> image_;
  std::unique_ptr<TCanvas> canvas_;
};

// Holds one bitmap of its own. Assigning a bitmap copies it; OnChange fires
// whenever the held bitmap is assigned or changes its size or picture.
class TPicture : public TObject {
 public:
  TPicture();
  ~TPicture();
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  TBitmap* Bitmap() { return bitmap_.get(); }
  const TBitmap* Bitmap() const { return bitmap_.get(); }
  void SetBitmap(const TBitmap* Value);

  TNotifyEvent OnChange;

 private:
  std::unique_ptr<TBitmap> bitmap_;
};
