/*
 * Draws on pictures held in memory and keeps a second, finer copy for screens with more than one
 * device pixel to a logical one. Drawing goes into the logical pixels first; Wrote() then brings
 * the device copy up to date and adds to the changed area that TakeChanged() hands out. Text is
 * the exception: it is rasterised again at the device ratio and laid over the resampled pixels. A
 * bitmap owns the logical picture while its canvas keeps raw pointers into it, so replacing the
 * picture must be followed by Rebind().
 */
#include "platform/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/Bmp.h"
#include "platform/Resources.h"
#include "platform/Text.h"

namespace {

// TColor is $00BBGGRR; an opaque pixel is 0xFFRRGGBB.
std::uint32_t ToPixel(TColor c) {
  // Swaps red and blue and drops the top byte of c: 0x00112233 becomes 0xFF332211.
  return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

TColor FromPixel(std::uint32_t p) {
  return (p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16;
}

TRect Union(const TRect& a, const TRect& b) {
  // Without this test a changed area that starts out as TRect{} would stretch to the origin.
  if (a.IsEmpty()) return b;
  return Rect(std::min(a.Left, b.Left), std::min(a.Top, b.Top),
              std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom));
}

bool Overlap(const TRect& a, const TRect& b) {
  // Right and Bottom lie outside a rectangle, so columns 0 to 10 and 10 to 20 do not overlap.
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom &&
         b.Top < a.Bottom;
}

// A picture of Width x Height pixels of one value; null without pixels.
TPixels Filled(int Width, int Height, double Ratio, std::uint32_t Value) {
  if (Width <= 0 || Height <= 0) return TPixels{};
  return TPixels{
      Width, Height, Ratio,
      std::vector<std::uint32_t>(std::size_t(Width) * Height, Value)};
}

// weight/256 of p and the rest of q, channel by channel, rounded.
std::uint32_t Mix(std::uint32_t p, std::uint32_t q, int weight) {
  const std::uint32_t w = std::uint32_t(weight), v = 256 - w;
  // Red and blue share one multiplication: each needs at most 255 * 256 + 128 = 65408, which stays
  // within its 16 bits. Mixing 255 and 0 at weight 128 gives (32640 + 128) >> 8 = 128.
  const std::uint32_t rb =
      ((p & 0xFF00FF) * w + (q & 0xFF00FF) * v + 0x800080) >> 8 & 0xFF00FF;
  const std::uint32_t g =
      ((p & 0xFF00) * w + (q & 0xFF00) * v + 0x8000) >> 8 & 0xFF00;
  // Opaque pixels stay opaque; a picture with an alpha channel (the icon)
  // keeps a share of it.
  const std::uint32_t a = ((p >> 24) * w + (q >> 24) * v + 0x80) >> 8;
  return a << 24 | rb | g;
}

}  // namespace

// ---------------------------------------------------------------- TCanvas

struct TCanvas::TextBox {
  // Text, font, paper and ratio are the key by which Render() knows a repeated text; Rebind() also
  // reads the first three to rasterise it for another ratio.
  std::string text;
  TFont font;
  TColor paper;
  double ratio;
  TPixels box;     // at 1
  TPixels device;  // at the ratio, null at 1: the box's size in device pixels
};

TCanvas::TCanvas() = default;

TCanvas::~TCanvas() = default;

// Must run again whenever the storage of Image is replaced or the ratio changes, since bits_ and
// the device picture are both derived from them here.
void TCanvas::Rebind(TPixels& Image, double Ratio) {
  image_ = &Image;
  ratio_ = Ratio;
  width_ = Image.Width;
  height_ = Image.Height;
  bits_ = Image.IsNull() ? nullptr : Image.Bits.data();
  stride_ = bits_ ? width_ : 0;

  device_ = TPixels{};
  devBits_ = nullptr;
  devStride_ = devWidth_ = devHeight_ = 0;
  across_.clear();
  down_.clear();
  if (bits_ && ratio_ != 1) {
    // The logical pixels under each device column and row.
    const double ratio = ratio_;
    // A device pixel k covers the logical span from k / ratio to (k + 1) / ratio, at most two
    // pixels as the ratio is above 1. At 1.5, pixel 0 lies wholly in logical 0; pixel 1 spans
    // 0.667 to 1.333, so it takes weight 128 of logical 0 and the rest of logical 1.
    const auto taps = [ratio](int size, std::vector<Tap>& out) {
      out.resize(std::size_t(DeviceCeil(size, ratio)));
      for (int k = 0; k < int(out.size()); ++k) {
        const double from = k / ratio, to = (k + 1) / ratio;
        const int at = std::min(int(std::floor(from + kDeviceSlack)), size - 1);
        // The last logical pixel counts as whole too, so that Resample() never reads a neighbour
        // beyond the edge.
        const bool whole = to <= at + 1 + kDeviceSlack || at + 1 >= size;
        out[std::size_t(k)] = {
            at, whole ? 256 : int(std::lround((at + 1 - from) * ratio * 256))};
      }
    };
    taps(width_, across_);
    taps(height_, down_);
    // Without memory for the device picture the logical one is shown, as
    // at 1.
    try {
      device_ = Filled(DeviceCeil(width_, ratio), DeviceCeil(height_, ratio),
                       ratio, 0xFF000000u);
    } catch (const std::bad_alloc&) {
      device_ = TPixels{};
    }
    if (!device_.IsNull()) {
      devBits_ = device_.Bits.data();
      devStride_ = devWidth_ = device_.Width;
      devHeight_ = device_.Height;
      // The device picture starts out black, so all of it is filled before any text is laid over
      // it.
      Resample(Rect(0, 0, width_, height_));
    }
  }
  // The texts still showing, rasterised for the new ratio.
  std::vector<Showing> texts;
  // The list is refilled in its old order, so later texts still lie over earlier ones; those
  // wholly outside the new size are dropped.
  texts.swap(texts_);
  for (const Showing& t : texts) {
    const TextBox& old = *t.box;
    if (!Overlap(Rect(t.x, t.y, t.x + old.box.Width, t.y + old.box.Height),
                 Rect(0, 0, width_, height_)))
      continue;
    std::shared_ptr<const TextBox> box = Render(old.text, old.font, old.paper);
    if (devBits_) DeviceText(t.x, t.y, *box);
    texts_.push_back({t.x, t.y, std::move(box)});
  }
}

void TCanvas::Drawn(const TRect& r) {
  // OnChanged fires only for the first change after TakeChanged(); later ones just widen the area.
  // The area is widened before the call, so the handler can already take it.
  const bool first = drawn_.IsEmpty();
  drawn_ = Union(drawn_, r);
  if (first && OnChanged) OnChanged();
}

// To be called after the logical pixels in r were written. A text that r touches even in part is
// forgotten, because resampling overwrites its finer device pixels there.
void TCanvas::Wrote(const TRect& r) {
  std::erase_if(texts_, [&](const Showing& t) {
    return Overlap(
        r, Rect(t.x, t.y, t.x + t.box->box.Width, t.y + t.box->box.Height));
  });
  Resample(r);
  Drawn(r);
}

void TCanvas::Resample(const TRect& r) {
  if (!devBits_) return;
  const double ratio = ratio_;
  const int whole = int(ratio);
  // A whole ratio needs no mixing, so the taps are not used here.
  if (whole == ratio) {
    // Each logical pixel is a square of device pixels of its own: the first
    // device row of a logical row is made, then copied.
    const int left = std::max(r.Left, 0), right = std::min(r.Right, width_);
    if (left >= right) return;
    const std::size_t bytes = std::size_t(right - left) * whole * 4;
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, height_); ++y) {
      const std::uint32_t* in = bits_ + std::ptrdiff_t(y) * stride_;
      std::uint32_t* out =
          devBits_ + std::ptrdiff_t(y) * whole * devStride_ + left * whole;
      for (int x = left; x < right; ++x)
        std::fill_n(out + (x - left) * whole, whole, in[x]);
      for (int k = 1; k < whole; ++k)
        std::memcpy(out + std::ptrdiff_t(k) * devStride_, out, bytes);
    }
    return;
  }
  // Rounded outwards, to reach every device pixel that r has a share in: at 1.5, logical column 1
  // covers 1.5 to 3, so device columns 1 and 2 are made again.
  const int x0 = std::max(DeviceFloor(r.Left, ratio), 0);
  const int x1 = std::min(DeviceCeil(r.Right, ratio), devWidth_);
  const int y0 = std::max(DeviceFloor(r.Top, ratio), 0);
  const int y1 = std::min(DeviceCeil(r.Bottom, ratio), devHeight_);
  for (int y = y0; y < y1; ++y) {
    const Tap down = down_[std::size_t(y)];
    const std::uint32_t* upper = bits_ + std::ptrdiff_t(down.at) * stride_;
    // With a whole weight there may be no row below, so lower stays on the same row.
    const std::uint32_t* lower = down.weight < 256 ? upper + stride_ : upper;
    std::uint32_t* out = devBits_ + std::ptrdiff_t(y) * devStride_;
    for (int x = x0; x < x1; ++x) {
      const Tap t = across_[std::size_t(x)];
      std::uint32_t p = upper[t.at];
      if (t.weight < 256) p = Mix(p, upper[t.at + 1], t.weight);
      if (down.weight < 256) {
        std::uint32_t q = lower[t.at];
        if (t.weight < 256) q = Mix(q, lower[t.at + 1], t.weight);
        p = Mix(p, q, down.weight);
      }
      out[x] = p;
    }
  }
}

TRect TCanvas::TakeChanged() {
  const TRect r = drawn_;
  drawn_ = TRect{};
  return r;
}

TPixels TCanvas::Snapshot() const { return *image_; }

TPixels TCanvas::DeviceSnapshot() const {
  return device_.IsNull() ? Snapshot() : device_;
}

void TCanvas::FillRect(const TRect& Rect) {
  const TRect r =
      ::Rect(std::max(Rect.Left, 0), std::max(Rect.Top, 0),
             std::min(Rect.Right, width_), std::min(Rect.Bottom, height_));
  if (r.IsEmpty()) return;
  const std::uint32_t v = ToPixel(Brush.Color);
  for (int y = r.Top; y < r.Bottom; ++y) {
    std::uint32_t* row = bits_ + std::ptrdiff_t(y) * stride_;
    std::fill(row + r.Left, row + r.Right, v);
  }
  Wrote(r);
}

void TCanvas::CopyRect(const TRect& Dest, const TCanvas* Canvas,
                       const TRect& Source) {
  // Clip both rectangles together, so that each source pixel still lands on
  // its own destination pixel.
  int dx = Dest.Left, dy = Dest.Top, sx = Source.Left, sy = Source.Top;
  // Nothing is stretched: the smaller of the two sizes is copied.
  int w = std::min(Dest.Width(), Source.Width());
  int h = std::min(Dest.Height(), Source.Height());
  // The most negative left edge moves both rectangles by the same amount: with dx = -3 and sx = 0,
  // w shrinks by 3, dx becomes 0 and sx 3.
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
  // Only logical pixels are copied, so a text among them is resampled on the device picture like
  // any other pixels and not remembered as a text.
  Wrote(Rect(dx, dy, dx + w, dy + h));
}

TColor TCanvas::Pixels(int X, int Y) const {
  if (X < 0 || Y < 0 || X >= width_ || Y >= height_) return TColor(-1);
  return FromPixel(bits_[std::ptrdiff_t(Y) * stride_ + X]);
}

void TCanvas::SetPixels(int X, int Y, TColor Color) {
  if (X < 0 || Y < 0 || X >= width_ || Y >= height_) return;
  bits_[std::ptrdiff_t(Y) * stride_ + X] = ToPixel(Color);
  Wrote(Rect(X, Y, X + 1, Y + 1));
}

void TCanvas::MoveTo(int X, int Y) {
  penX_ = X;
  penY_ = Y;
}

void TCanvas::LineTo(int X, int Y) {
  // Bresenham from the pen position; the end point itself is not drawn.
  const std::uint32_t v = ToPixel(Pen.Color);
  // The pen ends at (X, Y) even when all of the line is clipped, so in a chain of lines each
  // corner is drawn once, by the line that leaves it.
  int x = penX_, y = penY_;
  const int dx = std::abs(X - x), sx = x < X ? 1 : -1;
  const int dy = -std::abs(Y - y), sy = y < Y ? 1 : -1;
  int err = dx + dy;
  // A straight line covers its bounding rectangle, which is written at the
  // end; any other one pixel by pixel.
  const bool straight = dx == 0 || dy == 0;
  TRect drawn{};
  while (x != X || y != Y) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) {
      bits_[std::ptrdiff_t(y) * stride_ + x] = v;
      drawn = Union(drawn, Rect(x, y, x + 1, y + 1));
      // The bounding rectangle of a slanted line holds pixels it does not touch, and passing that
      // on would forget texts the line misses.
      if (!straight) Wrote(Rect(x, y, x + 1, y + 1));
    }
    // From (0, 0) to (4, 2) err starts at 4 - 2 = 2, and the pixels drawn are (0, 0), (1, 1), (2,
    // 1) and (3, 2).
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
  if (straight && !drawn.IsEmpty()) Wrote(drawn);
}

std::shared_ptr<const TCanvas::TextBox> TCanvas::Render(const std::string& text,
                                                        const TFont& font,
                                                        TColor paper) {
  const double ratio = ratio_;
  const TextBox* last = lastText_.get();
  // Only the latest text is cached; boxes still showing are kept alive by their own entries in
  // texts_.
  if (last && last->text == text && last->font == font &&
      last->paper == paper && last->ratio == ratio)
    return lastText_;
  TPixels box = RasterText(text, font, paper, 1);
  TPixels device;
  if (!box.IsNull() && ratio != 1)
    device = RasterText(text, font, paper, ratio);
  lastText_ = std::make_shared<const TextBox>(
      TextBox{text, font, paper, ratio, std::move(box), std::move(device)});
  return lastText_;
}

// Lays the device box of a text at (x, y) over the device picture, its edges
// on the device pixels nearest to the logical box's.
void TCanvas::DeviceText(int x, int y, const TextBox& text) {
  const double ratio = ratio_;
  const TPixels& device = text.device;
  const int left = DeviceRound(x, ratio), top = DeviceRound(y, ratio);
  // A text that starts left of the picture has a negative left, and x0 - left then skips its
  // hidden columns. The ends are also held to the size of the device box, which may differ from
  // the rounded logical size.
  const int x0 = std::max(left, 0);
  const int x1 = std::min(
      {DeviceRound(x + text.box.Width, ratio), devWidth_, left + device.Width});
  const int y0 = std::max(top, 0);
  const int y1 = std::min({DeviceRound(y + text.box.Height, ratio), devHeight_,
                           top + device.Height});
  if (x0 >= x1 || y0 >= y1) return;
  for (int dy = y0; dy < y1; ++dy)
    std::memcpy(devBits_ + std::ptrdiff_t(dy) * devStride_ + x0,
                device.Row(dy - top) + (x0 - left), std::size_t(x1 - x0) * 4);
}

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
  // The text is drawn into a box of its own and the box copied in whole, so
  // that every pixel of it is written.
  std::shared_ptr<const TextBox> text = Render(Text, Font, Brush.Color);
  const TPixels& box = text->box;
  // The pen moves to the right end of the text even when none of it is visible.
  penX_ = X + box.Width;
  penY_ = Y;
  const TRect r =
      Rect(std::max(X, 0), std::max(Y, 0), std::min(X + box.Width, width_),
           std::min(Y + box.Height, height_));
  if (r.IsEmpty()) return;
  for (int y = r.Top; y < r.Bottom; ++y)
    std::memcpy(bits_ + std::ptrdiff_t(y) * stride_ + r.Left,
                box.Row(y - Y) + (r.Left - X), std::size_t(r.Width()) * 4);
  // This must come before the next two steps: Wrote() forgets the texts in r and resamples it,
  // which would undo this text if it were already laid down and listed.
  Wrote(r);
  if (devBits_) DeviceText(X, Y, *text);
  texts_.push_back({X, Y, std::move(text)});
}

int TCanvas::TextWidth(const std::string& Text) const {
  return MeasureText(Text, Font).Width;
}

int TCanvas::TextHeight(const std::string& Text) const {
  return MeasureText(Text, Font).Height;
}

// ---------------------------------------------------------------- TBitmap

TBitmap::TBitmap() : canvas_(new TCanvas) { canvas_->Rebind(image_, ratio_); }

TBitmap::~TBitmap() = default;

void TBitmap::SetWidth(int Value) { SetSize(Value, height_); }
void TBitmap::SetHeight(int Value) { SetSize(width_, Value); }

void TBitmap::SetSize(int Width, int Height) {
  Width = std::max(Width, 0);
  Height = std::max(Height, 0);
  if (Width == width_ && Height == height_) return;
  // Area gained by growing takes the brush colour. The list of texts is kept, so Rebind() lays
  // those still in view down again.
  TPixels next = Filled(Width, Height, 1, ToPixel(canvas_->Brush.Color));
  if (!next.IsNull()) {
    const int w = std::min(Width, image_.Width);
    const int h = std::min(Height, image_.Height);
    for (int y = 0; y < h; ++y) std::copy_n(image_.Row(y), w, next.Row(y));
  }
  // The size is kept even without pixels: on an empty bitmap SetWidth(100) leaves no picture, and
  // SetHeight(50) then makes one of 100 x 50.
  Replace(std::move(next), Width, Height);
}

void TBitmap::LoadFromResourceID(int Id) { Load(std::to_string(Id)); }

void TBitmap::LoadFromResourceName(const std::string& Name) { Load(Name); }

void TBitmap::Load(const std::string& name) {
  const std::span<const unsigned char> file = FindResource("BITMAP", name);
  if (file.empty()) throw EResNotFound("Resource " + name + " not found");
  TPixels image;
  try {
    // Read into a local picture first, so a failure leaves the bitmap as it was.
    image = ReadBmp(file);
  } catch (const EInvalidGraphic& e) {
    throw EInvalidGraphic("Resource " + name + ": " + e.what());
  }
  const int w = image.Width, h = image.Height;
  // These texts belong to the old picture; Rebind() would otherwise lay them over the new one at a
  // ratio above 1.
  canvas_->texts_.clear();
  Replace(std::move(image), w, h);
}

void TBitmap::Assign(const TBitmap& Source) {
  if (&Source == this) return;
  canvas_->texts_.clear();
  Replace(Source.image_, Source.width_, Source.height_);
}

void TBitmap::Replace(TPixels image, int width, int height) {
  image_ = std::move(image);
  width_ = width;
  height_ = height;
  // Comes after image_ is set, as the canvas points into its pixels, and before the callbacks, so
  // that they find the canvas on the new picture.
  canvas_->Rebind(image_, ratio_);
  if (!image_.IsNull()) canvas_->Drawn(Rect(0, 0, image_.Width, image_.Height));
  if (OnChange) OnChange(nullptr);
}

void TBitmap::SetRatio(double Value) {
  // Also takes a ratio that is not a number as 1.
  Value = Value > 1 ? Value : 1;
  // The logical picture stays as it is, so a new ratio calls neither OnChange nor Drawn().
  if (Value == ratio_) return;
  ratio_ = Value;
  canvas_->Rebind(image_, ratio_);
}

const TPixels& TBitmap::Shown() const {
  // A reference to the live picture, not a copy: later drawing shows through it.
  return canvas_->device_.IsNull() ? image_ : canvas_->device_;
}

// ---------------------------------------------------------------- TPicture

TPicture::TPicture() : bitmap_(std::make_unique<TBitmap>()) {
  // Fires when the bitmap's picture is replaced, not when its canvas is drawn on. The sender
  // passed on is this picture, in place of the bitmap's null.
  bitmap_->OnChange = [this](TObject*) {
    if (OnChange) OnChange(this);
  };
}

TPicture::~TPicture() = default;

void TPicture::SetBitmap(const TBitmap* Value) {
  // Value's pixels are copied, and null empties the bitmap.
  if (Value)
    bitmap_->Assign(*Value);
  else
    bitmap_->SetSize(0, 0);
}
