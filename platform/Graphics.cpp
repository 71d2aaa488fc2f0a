#include "platform/Graphics.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/Fonts.h"

namespace {

// TColor is $00BBGGRR; a Format_RGB32 pixel is 0xFFRRGGBB.
std::uint32_t ToRgb32(TColor c) {
  return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

TColor FromRgb32(std::uint32_t p) {
  return (p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16;
}

TRect Union(const TRect& a, const TRect& b) {
  if (a.IsEmpty()) return b;
  return Rect(std::min(a.Left, b.Left), std::min(a.Top, b.Top),
              std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom));
}

QString ToQString(const std::string& text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

// ---------------------------------------------------------------- TCanvas

TCanvas::TCanvas(TBitmap* Owner) : owner_(Owner) { Rebind(); }

TCanvas::~TCanvas() = default;

void TCanvas::Rebind() {
  QImage& image = *owner_->image_;
  width_ = image.width();
  height_ = image.height();
  bits_ =
      image.isNull() ? nullptr : reinterpret_cast<std::uint32_t*>(image.bits());
  stride_ = bits_ ? int(image.bytesPerLine() / 4) : 0;
}

void TCanvas::Drawn(const TRect& r) {
  const bool first = drawn_.IsEmpty();
  drawn_ = Union(drawn_, r);
  if (first && OnChanged) OnChanged();
}

TRect TCanvas::TakeChanged() {
  const TRect r = drawn_;
  drawn_ = TRect{};
  return r;
}

QImage TCanvas::Snapshot() const { return owner_->image_->copy(); }

void TCanvas::FillRect(const TRect& Rect) {
  const TRect r =
      ::Rect(std::max(Rect.Left, 0), std::max(Rect.Top, 0),
             std::min(Rect.Right, width_), std::min(Rect.Bottom, height_));
  if (r.IsEmpty()) return;
  const std::uint32_t v = ToRgb32(Brush.Color);
  for (int y = r.Top; y < r.Bottom; ++y) {
    std::uint32_t* row = bits_ + std::ptrdiff_t(y) * stride_;
    std::fill(row + r.Left, row + r.Right, v);
  }
  Drawn(r);
}

void TCanvas::CopyRect(const TRect& Dest, const TCanvas* Canvas,
                       const TRect& Source) {
  // Clip both rectangles together, so that each source pixel still lands on
  // its own destination pixel.
  int dx = Dest.Left, dy = Dest.Top, sx = Source.Left, sy = Source.Top;
  int w = std::min(Dest.Width(), Source.Width());
  int h = std::min(Dest.Height(), Source.Height());
  const int left = std::min({dx, sx, 0});
  w += left;
  dx -= left;
  sx -= left;
  const int top = std::min({dy, sy, 0});
  h += top;
  dy -= top;
  sy -= top;
  w = std::min({w, width_ - dx, Canvas->width_ - sx});
  h = std::min({h, height_ - dy, Canvas->height_ - sy});
  if (w <= 0 || h <= 0) return;
  // Within one canvas a copy downwards goes bottom row first, so that no row
  // is overwritten before it is read; memmove sees to overlap along a row.
  const bool bottomFirst = Canvas == this && dy > sy;
  for (int i = 0; i < h; ++i) {
    const int y = bottomFirst ? h - 1 - i : i;
    std::memmove(bits_ + std::ptrdiff_t(dy + y) * stride_ + dx,
                 Canvas->bits_ + std::ptrdiff_t(sy + y) * Canvas->stride_ + sx,
                 std::size_t(w) * 4);
  }
  Drawn(Rect(dx, dy, dx + w, dy + h));
}

TColor TCanvas::Pixels(int X, int Y) const {
  if (X < 0 || Y < 0 || X >= width_ || Y >= height_) return TColor(-1);
  return FromRgb32(bits_[std::ptrdiff_t(Y) * stride_ + X]);
}

void TCanvas::SetPixels(int X, int Y, TColor Color) {
  if (X < 0 || Y < 0 || X >= width_ || Y >= height_) return;
  bits_[std::ptrdiff_t(Y) * stride_ + X] = ToRgb32(Color);
  Drawn(Rect(X, Y, X + 1, Y + 1));
}

void TCanvas::MoveTo(int X, int Y) {
  penX_ = X;
  penY_ = Y;
}

void TCanvas::LineTo(int X, int Y) {
  // Bresenham from the pen position; the end point itself is not drawn.
  const std::uint32_t v = ToRgb32(Pen.Color);
  int x = penX_, y = penY_;
  const int dx = std::abs(X - x), sx = x < X ? 1 : -1;
  const int dy = -std::abs(Y - y), sy = y < Y ? 1 : -1;
  int err = dx + dy;
  TRect drawn{};
  while (x != X || y != Y) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) {
      bits_[std::ptrdiff_t(y) * stride_ + x] = v;
      drawn = Union(drawn, Rect(x, y, x + 1, y + 1));
    }
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  penX_ = X;
  penY_ = Y;
  if (!drawn.IsEmpty()) Drawn(drawn);
}

struct TCanvas::TextBox {
  std::string text;
  TFont font;
  TColor paper;
  QImage box;
};

const TCanvas::TextBox& TCanvas::Render(const std::string& text) {
  TextBox* last = lastText_.get();
  if (last && last->text == text && last->font.Name == Font.Name &&
      last->font.Size == Font.Size && last->font.Color == Font.Color &&
      last->paper == Brush.Color)
    return *last;
  const QFont font = CanvasFont(Font.Name, Font.Size);
  const QFontMetrics metrics(font);
  const QString s = ToQString(text);
  QImage box(metrics.horizontalAdvance(s), metrics.height(),
             QImage::Format_RGB32);
  if (!box.isNull()) {
    box.fill(ToRgb32(Brush.Color));
    QPainter painter(&box);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(ToRgb32(Font.Color)));
    painter.drawText(0, metrics.ascent(), s);
  }
  lastText_.reset(new TextBox{text, Font, Brush.Color, std::move(box)});
  return *lastText_;
}

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
  // The text is drawn into a box of its own and the box copied in whole, so
  // that every pixel of it is written.
  const QImage& box = Render(Text).box;
  penX_ = X + box.width();
  penY_ = Y;
  const TRect r =
      Rect(std::max(X, 0), std::max(Y, 0), std::min(X + box.width(), width_),
           std::min(Y + box.height(), height_));
  if (r.IsEmpty()) return;
  for (int y = r.Top; y < r.Bottom; ++y)
    std::memcpy(
        bits_ + std::ptrdiff_t(y) * stride_ + r.Left,
        reinterpret_cast<const std::uint32_t*>(box.constScanLine(y - Y)) +
            (r.Left - X),
        std::size_t(r.Width()) * 4);
  Drawn(r);
}

int TCanvas::TextWidth(const std::string& Text) const {
  return QFontMetrics(CanvasFont(Font.Name, Font.Size))
      .horizontalAdvance(ToQString(Text));
}

int TCanvas::TextHeight(const std::string&) const {
  return QFontMetrics(CanvasFont(Font.Name, Font.Size)).height();
}

// ---------------------------------------------------------------- TBitmap

TBitmap::TBitmap()
    : image_(std::make_unique<QImage>()), canvas_(new TCanvas(this)) {}

TBitmap::~TBitmap() = default;

void TBitmap::SetWidth(int Value) { SetSize(Value, height_); }
void TBitmap::SetHeight(int Value) { SetSize(width_, Value); }

void TBitmap::SetSize(int Width, int Height) {
  Width = std::max(Width, 0);
  Height = std::max(Height, 0);
  if (Width == width_ && Height == height_) return;
  QImage next(Width, Height, QImage::Format_RGB32);
  if (!next.isNull()) {
    next.fill(ToRgb32(canvas_->Brush.Color));
    const int w = std::min(Width, image_->width());
    const int h = std::min(Height, image_->height());
    for (int y = 0; y < h; ++y)
      std::memcpy(next.scanLine(y), image_->constScanLine(y),
                  std::size_t(w) * 4);
  }
  Replace(std::move(next), Width, Height);
}

void TBitmap::LoadFromResourceID(int Id) {
  QImage image;
  if (!image.load(QStringLiteral(":/bitmaps/%1.bmp").arg(Id), "BMP"))
    throw EResNotFound("Resource " + std::to_string(Id) + " not found");
  const int w = image.width(), h = image.height();
  Replace(image.convertToFormat(QImage::Format_RGB32), w, h);
}

void TBitmap::Assign(const TBitmap& Source) {
  if (&Source == this) return;
  Replace(Source.image_->copy(), Source.width_, Source.height_);
}

void TBitmap::Replace(QImage image, int width, int height) {
  *image_ = std::move(image);
  // The canvas writes through a pointer to the pixels: they must be ours.
  if (!image_->isNull()) image_->detach();
  width_ = width;
  height_ = height;
  canvas_->Rebind();
  if (!image_->isNull())
    canvas_->Drawn(Rect(0, 0, image_->width(), image_->height()));
  if (OnChange) OnChange(nullptr);
}

// ---------------------------------------------------------------- TPicture

TPicture::TPicture() : bitmap_(std::make_unique<TBitmap>()) {
  bitmap_->OnChange = [this](TObject*) {
    if (OnChange) OnChange(this);
  };
}

TPicture::~TPicture() = default;

void TPicture::SetBitmap(const TBitmap* Value) {
  if (Value)
    bitmap_->Assign(*Value);
  else
    bitmap_->SetSize(0, 0);
}
