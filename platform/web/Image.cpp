// The browser's side of an image: a 2D canvas of the device's pixels in a
// box of the image's size, which shows the picture's bitmap one device
// pixel for one.
#include "platform/Image.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/Application.h"
#include "platform/web/Elements.h"

namespace {

struct TImagePeer : TControl::Peer {
  bool pending = false;   // a flush is on its way
  bool whole = false;     // the whole picture is to be shown again
  double lastFlush = -1;  // when the last one was; -1 before the first
  double ratio = 0;       // the ratio it was last shown at
  int shownWidth = 0, shownHeight = 0;
};

TImagePeer* ImagePeer(TImage* Image) {
  return static_cast<TImagePeer*>(Image->GetPeer());
}

bool Alive(TImage* Image) {
  return std::find(Images().begin(), Images().end(), Image) != Images().end();
}

void Flush(TImage* Image) {
  TImagePeer* p = ImagePeer(Image);
  p->pending = false;
  p->lastFlush = zw_now();
  Paint(Image, std::exchange(p->whole, false));
}

// Inside ShowAfter(): what is drawn is shown when the handler is done.
bool holding = false;

// The first drawing after a flush schedules the next one: at once when the
// last flush is a frame or more ago, else when its frame is over.
void Schedule(TImage* Image) {
  TImagePeer* p = ImagePeer(Image);
  if (p->pending) return;
  p->pending = true;
  if (holding) return;
  const double since =
      p->lastFlush < 0 ? TImage::kFrameMs : zw_now() - p->lastFlush;
  const int wait =
      since >= TImage::kFrameMs ? 0 : int(std::ceil(TImage::kFrameMs - since));
  Defer(
      [Image] {
        if (Alive(Image) && ImagePeer(Image)->pending) Flush(Image);
      },
      wait);
}

}  // namespace

void ShowAfter(const std::function<void()>& Handler) {
  const bool outer = !std::exchange(holding, true);
  Guarded(Handler);
  if (!outer) return;
  holding = false;
  for (TImage* image : std::vector<TImage*>(Images()))
    if (ImagePeer(image)->pending) Flush(image);
}

std::vector<TImage*>& Images() {
  static std::vector<TImage*> images;
  return images;
}

void Paint(TImage* Image, bool Whole) {
  TImagePeer* p = ImagePeer(Image);
  TBitmap& bitmap = *Image->Picture()->Bitmap();
  // The screen's ratio may have changed since the last paint (the page
  // scaled or the browser zoomed): the bitmap follows it before it shows.
  const double ratio = zw_ratio();
  bitmap.SetRatio(ratio);
  const TRect changed = bitmap.Canvas()->TakeChanged();
  const TPixels& shown = bitmap.Shown();
  const int w = shown.IsNull() ? 0 : shown.Width;
  const int h = shown.IsNull() ? 0 : shown.Height;
  const double r = shown.IsNull() ? ratio : shown.Ratio;
  // A canvas of a new size or ratio starts blank: all of it is shown.
  if (Whole || ratio != p->ratio || w != p->shownWidth || h != p->shownHeight) {
    zw_paint(p->node, shown.Bits.data(), w, h, w / r, h / r, 0, 0, w, h,
             Image->Transparent());
  } else if (!changed.IsEmpty()) {
    // The device pixels under the logical ones drawn.
    const int x0 = std::clamp(int(std::floor(changed.Left * r)), 0, w);
    const int y0 = std::clamp(int(std::floor(changed.Top * r)), 0, h);
    const int x1 = std::clamp(int(std::ceil(changed.Right * r)), 0, w);
    const int y1 = std::clamp(int(std::ceil(changed.Bottom * r)), 0, h);
    zw_paint(p->node, shown.Bits.data(), w, h, w / r, h / r, x0, y0, x1 - x0,
             y1 - y0, Image->Transparent());
  }
  p->ratio = ratio;
  p->shownWidth = w;
  p->shownHeight = h;
}

// A canvas the browser took back and gave back blank.
extern "C" EMSCRIPTEN_KEEPALIVE void zw_on_restored(void* Image) {
  auto* image = static_cast<TImage*>(Image);
  if (Alive(image)) Paint(image, true);
}

TImage::TImage(TControl* Parent)
    : TControl(Parent), picture_(std::make_unique<TPicture>()) {
  auto peer = std::make_unique<TImagePeer>();
  peer->node =
      zw_element(ekImage, Parent ? Parent->GetPeer()->client : 0, this);
  Attach(std::move(peer));
  Images().push_back(this);
  picture_->OnChange = [this](TObject*) {
    ImagePeer(this)->whole = true;
    Schedule(this);
  };
  picture_->Bitmap()->Canvas()->OnChanged = [this] { Schedule(this); };
}

TImage::~TImage() {
  picture_->OnChange = nullptr;
  picture_->Bitmap()->Canvas()->OnChanged = nullptr;
  std::erase(Images(), this);
}

TCanvas* TImage::Canvas() {
  TBitmap* bitmap = picture_->Bitmap();
  bitmap->SetRatio(zw_ratio());
  if (bitmap->Width() == 0 || bitmap->Height() == 0)
    bitmap->SetSize(Width(), Height());
  return bitmap->Canvas();
}

void TImage::SetTransparent(bool Value) {
  transparent_ = Value;
  ImagePeer(this)->whole = true;
  Schedule(this);
}

void TImage::Update() {
  if (ImagePeer(this)->pending) Flush(this);
}
