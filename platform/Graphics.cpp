#include "platform/Graphics.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <map>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "platform/Fonts.h"

// ---------------------------------------------------------------- TCanvas

namespace {

// Whether a run of n pixels differs from another run, or from one colour.
// Written as reductions without early exits so that the compiler turns them
// into wide vector compares: the runs are short (a cell is 16 pixels).
inline bool Differs(const std::uint32_t* a, const std::uint32_t* b, int n) {
  std::uint32_t diff = 0;
  for (int i = 0; i < n; ++i) diff |= a[i] ^ b[i];
  return diff != 0;
}

inline bool Differs(const std::uint32_t* a, std::uint32_t v, int n) {
  std::uint32_t diff = 0;
  for (int i = 0; i < n; ++i) diff |= a[i] ^ v;
  return diff != 0;
}

// Cell-wide runs, the common case, compared 128 bits at a time where the
// processor has them.
constexpr int kCell = 16;

#if defined(__SSE2__) || defined(_M_X64)
inline bool DiffersCell(const std::uint32_t* a, const std::uint32_t* b) {
  __m128i diff = _mm_setzero_si128();
  for (int i = 0; i < kCell; i += 4) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    diff = _mm_or_si128(diff, _mm_xor_si128(x, y));
  }
  return _mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) != 0xFFFF;
}

inline bool DiffersCell(const std::uint32_t* a, std::uint32_t v) {
  const __m128i y = _mm_set1_epi32(int(v));
  __m128i diff = _mm_setzero_si128();
  for (int i = 0; i < kCell; i += 4) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    diff = _mm_or_si128(diff, _mm_xor_si128(x, y));
  }
  return _mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) != 0xFFFF;
}

// Writes a cell-wide run and tells whether it held anything else before, in
// one pass without branches (writing the colours already there changes
// nothing).
inline bool WriteCell(std::uint32_t* d, const std::uint32_t* s) {
  __m128i diff = _mm_setzero_si128();
  for (int i = 0; i < kCell; i += 4) {
    auto* p = reinterpret_cast<__m128i*>(d + i);
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    diff = _mm_or_si128(diff, _mm_xor_si128(_mm_loadu_si128(p), x));
    _mm_storeu_si128(p, x);
  }
  return _mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) != 0xFFFF;
}

inline bool WriteCell(std::uint32_t* d, std::uint32_t v) {
  const __m128i x = _mm_set1_epi32(int(v));
  __m128i diff = _mm_setzero_si128();
  for (int i = 0; i < kCell; i += 4) {
    auto* p = reinterpret_cast<__m128i*>(d + i);
    diff = _mm_or_si128(diff, _mm_xor_si128(_mm_loadu_si128(p), x));
    _mm_storeu_si128(p, x);
  }
  return _mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) != 0xFFFF;
}
#else
inline bool DiffersCell(const std::uint32_t* a, const std::uint32_t* b) {
  return Differs(a, b, kCell);
}
inline bool DiffersCell(const std::uint32_t* a, std::uint32_t v) {
  return Differs(a, v, kCell);
}
inline bool WriteCell(std::uint32_t* d, const std::uint32_t* s) {
  const bool differs = Differs(d, s, kCell);
  std::memcpy(d, s, kCell * 4);
  return differs;
}
inline bool WriteCell(std::uint32_t* d, std::uint32_t v) {
  const bool differs = Differs(d, v, kCell);
  std::fill(d, d + kCell, v);
  return differs;
}
#endif

}  // namespace

// Rendered texts are kept so that drawing the same text again (the score,
// every tick) costs one compare-and-copy of its pixels.
struct TCanvas::TextKey {
  std::string text;
  std::string font;
  int size;
  TColor color;
  TColor brush;
  bool operator==(const TextKey&) const = default;
};

// A canvas font made ready for drawing: its metrics and the raw font whose
// glyphs are placed directly, without a text layout, where it has them all.
struct TextFont {
  explicit TextFont(const QFont& f)
      : font(f), metrics(f), raw(QRawFont::fromFont(f)) {}
  QFont font;
  QFontMetrics metrics;
  QRawFont raw;
};

struct TCanvas::TextCache {
  struct Hash {
    std::size_t operator()(const TextKey& k) const {
      std::size_t h = std::hash<std::string>()(k.text);
      h = h * 31 + std::hash<std::string>()(k.font);
      h = h * 31 + std::size_t(k.size);
      h = h * 31 + k.color;
      return h * 31 + k.brush;
    }
  };
  static constexpr std::size_t kMaxEntries = 64;
  std::unordered_map<TextKey, QImage, Hash> images;
  std::map<std::pair<std::string, int>, TextFont> fonts;

  const TextFont& Font(const std::string& name, int size) {
    auto it = fonts.find({name, size});
    if (it == fonts.end())
      it = fonts.emplace(std::pair(name, size), CanvasFont(name, size)).first;
    return it->second;
  }
};

TCanvas::TCanvas(TBitmap* owner) : owner_(owner) { Rebind(); }

TCanvas::~TCanvas() = default;

void TCanvas::Rebind() {
  QImage& img = owner_->Image();
  width_ = img.width();
  height_ = img.height();
  bits_ = width_ > 0 && height_ > 0
              ? reinterpret_cast<std::uint32_t*>(img.bits())
              : nullptr;
  stride_ = bits_ ? int(img.bytesPerLine() / 4) : 0;
  blockColumns_ = (width_ + kBlock - 1) / kBlock;
  blocks_.assign(std::size_t(blockColumns_) * ((height_ + kBlock - 1) / kBlock),
                 Block{});
  version_ = ++versions_;
}

TCanvas::Block* TCanvas::GridBlock(const TRect& r) {
  if (((r.Left | r.Top) & (kBlock - 1)) != 0 || r.Width() != kBlock ||
      r.Height() != kBlock || r.Left < 0 || r.Top < 0 || r.Right > width_ ||
      r.Bottom > height_)
    return nullptr;
  return &blocks_[std::size_t(r.Top / kBlock) * blockColumns_ + r.Left / kBlock];
}

void TCanvas::Forget(const TRect& r) {
  const int c0 = r.Left / kBlock, c1 = (r.Right - 1) / kBlock;
  const int r0 = r.Top / kBlock, r1 = (r.Bottom - 1) / kBlock;
  for (int br = r0; br <= r1; ++br)
    for (int bc = c0; bc <= c1; ++bc)
      blocks_[std::size_t(br) * blockColumns_ + bc].kind = Block::kUnknown;
}

const QImage& TCanvas::Image() const { return owner_->Image(); }

QImage TCanvas::Snapshot() const { return owner_->Image().copy(); }

TRect TCanvas::Clip(const TRect& r) const {
  return Rect(std::max(r.Left, 0), std::max(r.Top, 0),
              std::min(r.Right, width_), std::min(r.Bottom, height_));
}

TRect TCanvas::TakeChanged() {
  const TRect r = changed_;
  changed_ = TRect{};
  return r;
}

void TCanvas::Fill(const TRect& Rect) {
  // One whole block of the grid, the common case: each row written in one
  // pass, and the block remembered.
  static_assert(kBlock == kCell);
  if (Block* b = Remembered(Rect)) {
    const std::uint32_t v = ToRgb32(Brush.Color);
    std::uint32_t* row = bits_ + Rect.Top * stride_ + Rect.Left;
    bool any = false;
    for (int y = 0; y < kBlock; ++y, row += stride_) any |= WriteCell(row, v);
    if (any) Stamp(Rect);
    b->kind = Block::kFill;
    b->fill = v;
    return;
  }
  const TRect r = Clip(Rect);
  if (r.IsEmpty()) return;
  const std::uint32_t v = ToRgb32(Brush.Color);
  if (plain_) {
    for (int y = r.Top; y < r.Bottom; ++y)
      std::fill(bits_ + y * stride_ + r.Left, bits_ + y * stride_ + r.Right, v);
    Changed(r);
    return;
  }
  Block* block = GridBlock(r);
  if (block && block->kind == Block::kFill && block->fill == v) return;
  bool any = false;
  const int w = r.Width();
  if (w == kCell) {
    for (int y = r.Top; y < r.Bottom; ++y) {
      std::uint32_t* row = bits_ + y * stride_ + r.Left;
      if (DiffersCell(row, v)) {
        for (int i = 0; i < kCell; ++i) row[i] = v;
        any = true;
      }
    }
  } else {
    for (int y = r.Top; y < r.Bottom; ++y) {
      std::uint32_t* row = bits_ + y * stride_ + r.Left;
      if (Differs(row, v, w)) {
        std::fill(row, row + w, v);
        any = true;
      }
    }
  }
  if (any) Changed(r);
  // Remember the blocks the fill covered whole.
  for (int by = (r.Top + kBlock - 1) / kBlock; (by + 1) * kBlock <= r.Bottom; ++by)
    for (int bx = (r.Left + kBlock - 1) / kBlock; (bx + 1) * kBlock <= r.Right; ++bx) {
      Block& b = blocks_[std::size_t(by) * blockColumns_ + bx];
      b.kind = Block::kFill;
      b.fill = v;
    }
}

void TCanvas::Copy(const TRect& Dest, const TCanvas* Canvas,
                   const TRect& Source) {
  // A whole tile onto a whole block, the common case, likewise.
  if (Canvas != this && Source.Left >= 0 && Source.Top >= 0 &&
      Source.Right - Source.Left == kBlock &&
      Source.Bottom - Source.Top == kBlock &&
      Source.Right <= Canvas->width_ && Source.Bottom <= Canvas->height_)
    if (Block* b = Remembered(Dest)) {
      std::uint32_t* d = bits_ + Dest.Top * stride_ + Dest.Left;
      const std::uint32_t* s =
          Canvas->bits_ + Source.Top * Canvas->stride_ + Source.Left;
      bool any = false;
      for (int y = 0; y < kBlock; ++y, d += stride_, s += Canvas->stride_)
        any |= WriteCell(d, s);
      if (any) Stamp(Dest);
      *b = Block{Block::kCopy, Canvas, Source.Left, Source.Top,
                 Canvas->version_, 0};
      return;
    }
  // Clip both rectangles together so that each source pixel still lands on
  // its own destination pixel.
  int dl = Dest.Left, dt = Dest.Top, sl = Source.Left, st = Source.Top;
  int w = std::min(Dest.Width(), Source.Width());
  int h = std::min(Dest.Height(), Source.Height());
  if (dl < 0) { w += dl; sl -= dl; dl = 0; }
  if (dt < 0) { h += dt; st -= dt; dt = 0; }
  if (sl < 0) { w += sl; dl -= sl; sl = 0; }
  if (st < 0) { h += st; dt -= st; st = 0; }
  w = std::min({w, width_ - dl, Canvas->width_ - sl});
  h = std::min({h, height_ - dt, Canvas->height_ - st});
  if (w <= 0 || h <= 0) return;
  if (plain_) {
    for (int y = 0; y < h; ++y)
      std::memmove(bits_ + (dt + y) * stride_ + dl,
                   Canvas->bits_ + (st + y) * Canvas->stride_ + sl,
                   std::size_t(w) * 4);
    Changed(Rect(dl, dt, dl + w, dt + h));
    return;
  }
  Block* block = Canvas != this ? GridBlock(Rect(dl, dt, dl + w, dt + h)) : nullptr;
  if (block && block->kind == Block::kCopy && block->source == Canvas &&
      block->sourceX == sl && block->sourceY == st &&
      block->sourceVersion == Canvas->version_)
    return;
  bool any = false;
  for (int y = 0; y < h; ++y) {
    std::uint32_t* d = bits_ + (dt + y) * stride_ + dl;
    const std::uint32_t* s = Canvas->bits_ + (st + y) * Canvas->stride_ + sl;
    if (w == kCell && Canvas != this) {
      if (DiffersCell(d, s)) {
        std::memcpy(d, s, kCell * 4);
        any = true;
      }
    } else if (Differs(d, s, w)) {
      std::memmove(d, s, std::size_t(w) * 4);
      any = true;
    }
  }
  if (any) Changed(Rect(dl, dt, dl + w, dt + h));
  if (block) *block = Block{Block::kCopy, Canvas, sl, st, Canvas->version_, 0};
}

void TCanvas::LineTo(int X, int Y) {
  const std::uint32_t v = ToRgb32(Pen.Color);
  if (X == penX_ || Y == penY_) {
    // Straight across or down: one run of pixels, without the end point.
    const bool across = Y == penY_;
    const int from = across ? penX_ : penY_, to = across ? X : Y;
    const int lo = from <= to ? from : to + 1;
    const int hi = from <= to ? to : from + 1;
    const TRect r = Clip(across ? Rect(lo, Y, hi, Y + 1) : Rect(X, lo, X + 1, hi));
    penX_ = X;
    penY_ = Y;
    if (r.IsEmpty()) return;
    bool any = false;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) {
        std::uint32_t& p = bits_[y * stride_ + x];
        any |= p != v;
        p = v;
      }
    if (any) Changed(r);
    return;
  }
  // Bresenham from the pen position; the end point itself is not drawn.
  int x = penX_, y = penY_;
  const int dx = std::abs(X - x), sx = x < X ? 1 : -1;
  const int dy = -std::abs(Y - y), sy = y < Y ? 1 : -1;
  int err = dx + dy;
  TRect touched{};
  while (x != X || y != Y) {
    if (Inside(x, y)) {
      std::uint32_t& p = bits_[y * stride_ + x];
      if (p != v) {
        p = v;
        if (touched.IsEmpty()) {
          touched = Rect(x, y, x + 1, y + 1);
        } else {
          touched = Rect(std::min(touched.Left, x), std::min(touched.Top, y),
                         std::max(touched.Right, x + 1),
                         std::max(touched.Bottom, y + 1));
        }
      }
    }
    const int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x += sx; }
    if (e2 <= dx) { err += dx; y += sy; }
  }
  penX_ = X;
  penY_ = Y;
  if (!touched.IsEmpty()) Changed(touched);
}

const QImage& TCanvas::RenderText(const std::string& text) {
  if (!text_) text_ = std::make_unique<TextCache>();
  TextKey key{text, Font.Name, Font.Size, Font.Color, Brush.Color};
  auto it = text_->images.find(key);
  if (it != text_->images.end()) return it->second;
  if (text_->images.size() >= TextCache::kMaxEntries) text_->images.clear();

  const TextFont& tf = text_->Font(Font.Name, Font.Size);
  const QFontMetrics& fm = tf.metrics;
  const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
  const QColor ink = QColor::fromRgb(ToRgb32(Font.Color));

  // Text that the raw font covers is drawn as one run of glyphs, placed by
  // their advances: no layout, no shaping. Anything else goes through the
  // full text engine, with its fallback fonts.
  QGlyphRun run;
  qreal width = 0;
  if (tf.raw.isValid()) {
    const QList<quint32> glyphs = tf.raw.glyphIndexesForString(s);
    if (!glyphs.isEmpty() && !glyphs.contains(0u)) {
      const QList<QPointF> advances = tf.raw.advancesForGlyphIndexes(glyphs);
      QList<QPointF> positions;
      positions.reserve(advances.size());
      for (const QPointF& a : advances) {
        positions.append(QPointF(width, 0));
        width += a.x();
      }
      run.setRawFont(tf.raw);
      run.setGlyphIndexes(glyphs);
      run.setPositions(positions);
    }
  }
  const bool direct = !run.isEmpty();
  if (!direct) width = fm.horizontalAdvance(s);

  QImage img(std::max(int(std::ceil(width)), 0), fm.height(),
             QImage::Format_RGB32);
  img.fill(QColor::fromRgb(ToRgb32(Brush.Color)));
  if (!img.isNull()) {
    QPainter p(&img);
    p.setPen(ink);
    if (direct) {
      p.drawGlyphRun(QPointF(0, fm.ascent()), run);
    } else {
      p.setFont(tf.font);
      p.drawText(0, fm.ascent(), s);
    }
  }
  return text_->images.emplace(std::move(key), std::move(img)).first->second;
}

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
  const QImage& img = RenderText(Text);
  if (img.isNull()) return;
  const int w = img.width();
  const int h = img.height();
  const TRect d = Clip(Rect(X, Y, X + w, Y + h));
  if (d.IsEmpty()) return;
  const std::size_t bytes = std::size_t(d.Width()) * 4;
  bool any = false;
  for (int y = d.Top; y < d.Bottom; ++y) {
    std::uint32_t* dst = bits_ + y * stride_ + d.Left;
    const auto* src =
        reinterpret_cast<const std::uint32_t*>(img.constScanLine(y - Y)) +
        (d.Left - X);
    if (std::memcmp(dst, src, bytes) != 0) {
      std::memcpy(dst, src, bytes);
      any = true;
    }
  }
  penX_ = X + w;
  penY_ = Y;
  if (any) Changed(d);
}

int TCanvas::TextWidth(const std::string& Text) {
  return RenderText(Text).width();
}

int TCanvas::TextHeight(const std::string& Text) {
  return RenderText(Text).height();
}

// ---------------------------------------------------------------- TBitmap

TBitmap::TBitmap()
    : image_(std::make_unique<QImage>()),
      canvas_(new TCanvas(this)) {}

TBitmap::~TBitmap() = default;

int TBitmap::Width() const { return width_; }
int TBitmap::Height() const { return height_; }

void TBitmap::SetWidth(int Value) { SetSize(Value, Height()); }
void TBitmap::SetHeight(int Value) { SetSize(Width(), Value); }

void TBitmap::SetSize(int Width, int Height) {
  Width = std::max(Width, 0);
  Height = std::max(Height, 0);
  if (Width == width_ && Height == height_) return;
  QImage next(Width, Height, QImage::Format_RGB32);
  if (!next.isNull()) {
    next.fill(QColor::fromRgb(TCanvas::ToRgb32(canvas_->Brush.Color)));
    const int w = std::min(Width, image_->width());
    const int h = std::min(Height, image_->height());
    for (int y = 0; y < h; ++y)
      std::memcpy(next.scanLine(y), image_->constScanLine(y), std::size_t(w) * 4);
  }
  Replace(std::move(next), Width, Height);
}

void TBitmap::LoadFromResourceID(int Id) {
  const QString path = QStringLiteral(":/bitmaps/%1.bmp").arg(Id);
  QImage img;
  if (!QFile::exists(path) || !img.load(path, "BMP"))
    throw EResNotFound("Resource " + std::to_string(Id) + " not found");
  LoadFromImage(img);
}

void TBitmap::Assign(const TBitmap& Source) {
  if (&Source == this) return;
  Replace(Source.Image().copy(), Source.width_, Source.height_);
}

void TBitmap::LoadFromImage(const QImage& Image) {
  Replace(Image.convertToFormat(QImage::Format_RGB32));
}

void TBitmap::Replace(QImage image) {
  const int w = image.width(), h = image.height();
  Replace(std::move(image), w, h);
}

void TBitmap::Replace(QImage image, int width, int height) {
  if (image.format() != QImage::Format_RGB32 && !image.isNull())
    image = image.convertToFormat(QImage::Format_RGB32);
  *image_ = std::move(image);
  width_ = width;
  height_ = height;
  if (!image_->isNull()) image_->detach();
  canvas_->Rebind();
  if (!image_->isNull()) canvas_->Changed(Rect(0, 0, Width(), Height()));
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
