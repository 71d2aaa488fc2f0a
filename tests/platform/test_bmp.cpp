// The bitmap reader and the resources, with no toolkit: every layout of a
// bitmap file the reader takes, the ones it refuses, and the bitmaps the
// program carries.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Bmp.h"
#include "platform/Graphics.h"
#include "platform/PixelsTesting.h"
#include "platform/Resources.h"

namespace {

using TBytes = std::vector<unsigned char>;

void Put32(TBytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}
void Put16(TBytes& b, std::size_t at, std::uint16_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = v >> 8;
}

// A 3 x 2 picture whose every pixel differs in each channel, with the alpha
// of a few, as 0xAARRGGBB.
const TPixels kPicture{
    3,
    2,
    1,
    {0xFF102030, 0x80405060, 0x00708090, 0xFFA0B0C0, 0x01D0E0F0, 0xFF0A0B0C}};

// Where red, green, blue and alpha stand in 0xAARRGGBB.
constexpr int kShift[] = {16, 8, 0, 24};

// How one file lays out kPicture.
struct TLayout {
  const char* name;
  int bits = 24;
  std::uint32_t compression = 0;  // BI_RGB; 3 is BI_BITFIELDS
  std::uint32_t header = 40;      // BITMAPINFOHEADER; 108 V4, 124 V5
  bool topDown = false;
  // The masks of red, green, blue and alpha, for BI_BITFIELDS: after a
  // 40-byte header, or in a larger one (alpha from 56 bytes on).
  std::uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
};

// The bitmap file of kPicture in Layout, each channel put under its mask:
// its high bits under a narrower one, followed by zeros under a wider one.
TBytes File(const TLayout& Layout) {
  const int w = kPicture.Width, h = kPicture.Height;
  const int stride = (w * Layout.bits + 31) / 32 * 4;
  const bool masksAfter = Layout.compression == 3 && Layout.header == 40;
  const std::size_t offset = 14 + Layout.header + (masksAfter ? 12 : 0);
  TBytes b(offset + std::size_t(stride) * h);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, std::uint32_t(b.size()));
  Put32(b, 10, std::uint32_t(offset));
  Put32(b, 14, Layout.header);
  Put32(b, 18, std::uint32_t(w));
  Put32(b, 22, std::uint32_t(Layout.topDown ? -h : h));
  Put16(b, 26, 1);
  Put16(b, 28, std::uint16_t(Layout.bits));
  Put32(b, 30, Layout.compression);
  if (Layout.compression == 3) {
    const int count = Layout.header >= 56 ? 4 : 3;
    for (int i = 0; i < count; ++i) Put32(b, 54 + 4 * i, Layout.masks[i]);
  }
  for (int y = 0; y < h; ++y) {
    const std::size_t row =
        offset + std::size_t(Layout.topDown ? y : h - 1 - y) * stride;
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = kPicture.Row(y)[x];
      if (Layout.bits == 24) {
        for (int i = 0; i < 3; ++i) b[row + 3 * x + i] = (p >> (8 * i)) & 0xFF;
        continue;
      }
      std::uint32_t v = 0;
      for (int c = 0; c < 4; ++c) {
        const std::uint32_t mask = Layout.masks[c];
        if (!mask) continue;
        const int bits = std::popcount(mask);
        const std::uint32_t channel = p >> kShift[c] & 0xFF;
        v |= (bits < 8 ? channel >> (8 - bits) : channel << (bits - 8))
             << std::countr_zero(mask);
      }
      Put32(b, row + 4 * x, v);
    }
  }
  return b;
}

// A channel of 8 bits as it comes back from a file that keeps `bits` of it:
// the same from 8 on, else its high bits spread over 0 ... 255.
std::uint32_t Kept(std::uint32_t v, int bits) {
  if (bits >= 8) return v;
  const std::uint32_t max = (1u << bits) - 1;
  return ((v >> (8 - bits)) * 255 + max / 2) / max;
}

// kPicture as the reader gives it back from a file that keeps colourBits of
// each colour and alphaBits of alpha (0: no alpha, all opaque).
TPixels Expected(int colourBits, int alphaBits) {
  TPixels want = kPicture;
  for (std::uint32_t& p : want.Bits) {
    std::uint32_t q = alphaBits ? Kept(p >> 24, alphaBits) << 24 : 0xFF000000u;
    for (int c = 0; c < 3; ++c)
      q |= Kept(p >> kShift[c] & 0xFF, colourBits) << kShift[c];
    p = q;
  }
  return want;
}

TEST(Bmp, ReadsEveryLayoutOfUncompressedTrueColour) {
  struct Case {
    TLayout layout;
    int colourBits, alphaBits;  // kept of each channel
  };
  const Case cases[] = {
      {{"24-bit, bottom-up, rows padded"}, 8, 0},
      {{"24-bit, top-down", 24, 0, 40, true}, 8, 0},
      {{"32-bit BI_RGB: the fourth byte unused", 32}, 8, 0},
      {{"32-bit masks after the header", 32, 3}, 8, 0},
      {{"32-bit masks with alpha in a V4 header", 32, 3, 108}, 8, 8},
      {{"32-bit V5, top-down", 32, 3, 124, true}, 8, 8},
      {{"32-bit V4 without an alpha mask",
        32,
        3,
        108,
        false,
        {0xFF0000, 0xFF00, 0xFF, 0}},
       8,
       0},
      {{"10 bits a colour, 2 of alpha",
        32,
        3,
        108,
        false,
        {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000}},
       10,
       2},
      {{"5 bits a colour", 32, 3, 40, false, {0x7C00, 0x3E0, 0x1F, 0}}, 5, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.layout.name);
    EXPECT_EQ(ReadBmp(File(k.layout)), Expected(k.colourBits, k.alphaBits));
  }
}

TEST(Bmp, RefusesWhatItCannotReadSayingWhy) {
  struct Case {
    const char* name;
    void (*spoil)(TBytes&);
    const char* why;  // a part of the error's text
    TLayout layout = {"24-bit"};
  };
  const Case cases[] = {
      {"no signature", [](TBytes& b) { b[0] = 'X'; }, "file header"},
      {"a file header cut short", [](TBytes& b) { b.resize(40); },
       "file header"},
      {"an OS/2 core header", [](TBytes& b) { Put32(b, 14, 12); },
       "info header"},
      {"a header past the end", [](TBytes& b) { Put32(b, 14, 4000); },
       "info header"},
      {"two planes", [](TBytes& b) { Put16(b, 26, 2); }, "plane"},
      {"no width", [](TBytes& b) { Put32(b, 18, 0); }, "no pixels"},
      {"a negative width", [](TBytes& b) { Put32(b, 18, std::uint32_t(-3)); },
       "no pixels"},
      {"no height", [](TBytes& b) { Put32(b, 22, 0); }, "no pixels"},
      {"8 bits a pixel, from a colour table",
       [](TBytes& b) { Put16(b, 28, 8); }, "8 bits a pixel"},
      {"16 bits a pixel", [](TBytes& b) { Put16(b, 28, 16); },
       "16 bits a pixel"},
      {"run-length encoded", [](TBytes& b) { Put32(b, 30, 1); },
       "compression 1"},
      {"masks for 24 bits", [](TBytes& b) { Put32(b, 30, 3); },
       "compression 3"},
      {"pixels cut short", [](TBytes& b) { b.resize(b.size() - 1); },
       "cut short"},
      {"pixels past the end", [](TBytes& b) { Put32(b, 10, 4000); },
       "cut short"},
      {"a mask of bits apart",
       [](TBytes& b) { Put32(b, 54, 0xFF00FF); },
       "bits apart",
       {"32-bit masks", 32, 3}},
      {"no green mask",
       [](TBytes& b) { Put32(b, 58, 0); },
       "mask of none",
       {"32-bit masks", 32, 3}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TBytes file = File(k.layout);
    ASSERT_NO_THROW(ReadBmp(file)) << "as it was made";
    k.spoil(file);
    try {
      ReadBmp(file);
      ADD_FAILURE() << "read";
    } catch (const EInvalidGraphic& e) {
      EXPECT_NE(std::string(e.what()).find(k.why), std::string::npos)
          << e.what();
    }
  }
}

TEST(Resources, AreFoundByKindAndNameAndMissingOnesAreEmpty) {
  const auto starts = [](std::span<const unsigned char> b, std::string s) {
    return b.size() > s.size() &&
           std::string(b.begin(), b.begin() + s.size()) == s;
  };
  EXPECT_TRUE(starts(FindResource("BITMAP", "101"), "BM"));
  EXPECT_TRUE(starts(FindResource("BITMAP", "MAINICON"), "BM"));
  EXPECT_TRUE(starts(FindResource("ICON", "MAINICON"), "\x89PNG"));
  EXPECT_TRUE(FindResource("ICON", "101").empty()) << "the kind counts";
  EXPECT_TRUE(FindResource("BITMAP", "10").empty());
  EXPECT_TRUE(FindResource("BITMAP", "").empty());
  EXPECT_EQ(ResourceNames("BITMAP"),
            (std::vector<std::string_view>{"101", "MAINICON"}));
}

TEST(Bitmap, LoadsNamedResourcesWithTheirAlphaAndNamesAMissingOne) {
  TBitmap icon;
  icon.LoadFromResourceName("MAINICON");
  EXPECT_EQ(icon.Width(), 32);
  EXPECT_EQ(icon.Height(), 32);
  const TPixels& pixels = icon.Shown();
  int clear = 0, opaque = 0;
  for (std::uint32_t p : pixels.Bits) {
    clear += p == 0;
    opaque += p >> 24 == 0xFF;
  }
  EXPECT_GT(clear, 0) << "its transparent corners";
  EXPECT_GT(opaque, 0);
  EXPECT_EQ(clear + opaque, 32 * 32) << "alpha none or whole";

  TBitmap missing;
  missing.SetSize(2, 2);
  try {
    missing.LoadFromResourceName("NOSUCHICON");
    FAIL() << "no error for a missing resource";
  } catch (const EResNotFound& e) {
    EXPECT_NE(std::string(e.what()).find("NOSUCHICON"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(missing.Width(), 2) << "left as it was";
}

}  // namespace
