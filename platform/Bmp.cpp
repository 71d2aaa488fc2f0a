/*
 * Turns the bytes of a bitmap file into 32-bit pixels, alpha in the top byte, then red, green and
 * blue. ReadBmp checks the headers first, then the colour masks, then the extent of the pixel
 * data, and makes the image only after that. Each refusal throws through Invalid, so later steps
 * rely on what earlier ones established. The byte readers check no bounds themselves, which makes
 * that order essential.
 */
#include "platform/Bmp.h"

#include <bit>
#include <cstdint>
#include <string>

#include "platform/Types.h"

namespace {

constexpr std::uint32_t kRgb = 0, kBitFields = 3;

[[noreturn]] void Invalid(const std::string& Why) {
  throw EInvalidGraphic("Not a bitmap the program can read: " + Why);
}

// Little-endian whatever the machine. The casts come before the shifts, since a high byte shifted
// by 24 as an int could reach the sign bit. The caller ensures that at + 3 is inside b.
std::uint32_t U32(std::span<const unsigned char> b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 |
         std::uint32_t(b[at + 2]) << 16 | std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t U16(std::span<const unsigned char> b, std::size_t at) {
  return std::uint16_t(b[at] | b[at + 1] << 8);
}

// One channel of a 32-bit pixel, under a mask of contiguous bits, as 8 bits.
struct TChannel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;  // the largest value under the mask, shifted down

  explicit TChannel(std::uint32_t Mask) : mask(Mask) {
    if (!mask) return;
    shift = std::countr_zero(mask);
    max = mask >> shift;
    // Contiguous bits shifted down give 2^n - 1, which shares no bit with its successor: 0xF800
    // gives 31, and 31 & 32 is 0.
    if (max & (max + 1)) Invalid("a colour mask of bits apart");
  }
  // Narrow channels are scaled with rounding, so full stays full: of 5 bits, 16 becomes (4080 +
  // 15) / 31 = 132 and 31 becomes 255. Wider ones keep their top 8 bits. A zero mask would divide
  // by zero here, so callers must rule it out.
  std::uint32_t operator()(std::uint32_t pixel) const {
    const std::uint32_t v = (pixel & mask) >> shift;
    if (max == 0xFF) return v;
    if (max > 0xFF) return v >> (std::bit_width(max) - 8);
    return (v * 255 + max / 2) / max;
  }
};

}  // namespace

TPixels ReadBmp(std::span<const unsigned char> File) {
  // The file header (14 bytes), then at least a BITMAPINFOHEADER (40).
  if (File.size() < 54 || File[0] != 'B' || File[1] != 'M')
    Invalid("no bitmap file header");
  const std::uint32_t header = U32(File, 14);
  if (header < 40 || header > File.size() - 14)
    Invalid("an older or broken info header");
  const std::int32_t width = std::int32_t(U32(File, 18));
  const std::int32_t height = std::int32_t(U32(File, 22));
  const int bits = U16(File, 28);
  const std::uint32_t compression = U32(File, 30);
  if (U16(File, 26) != 1) Invalid("more than one plane");
  if (width <= 0 || height == 0 || height == INT32_MIN) Invalid("no pixels");
  if (!(bits == 24 && compression == kRgb) &&
      !(bits == 32 && (compression == kRgb || compression == kBitFields)))
    Invalid(std::to_string(bits) + " bits a pixel, compression " +
            std::to_string(compression));

  // BI_BITFIELDS: the masks of red, green and blue follow a
  // BITMAPINFOHEADER, or stand in a later header, with alpha's after them.
  std::uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0};
  if (compression == kBitFields) {
    const std::size_t at = 14 + 40;
    if (File.size() < at + 12) Invalid("cut short in its masks");
    for (int i = 0; i < 3; ++i) masks[i] = U32(File, at + 4 * i);
    // The header's length was checked against the file, so 56 bytes of it guarantee the file
    // reaches byte 70, where this mask ends.
    if (header >= 56) masks[3] = U32(File, at + 12);
    if (!masks[0] || !masks[1] || !masks[2]) Invalid("a colour mask of none");
  }
  const TChannel red(masks[0]), green(masks[1]), blue(masks[2]),
      alpha(masks[3]);

  const std::int64_t rows = height < 0 ? -std::int64_t(height) : height;
  // Rows are padded to multiples of four bytes: 3 pixels of 24 bits take 9 bytes, stored as 12.
  const std::int64_t stride = (std::int64_t(width) * bits + 31) / 32 * 4;
  const std::uint32_t offset = U32(File, 10);
  if (offset > File.size() ||
      stride * rows > std::int64_t(File.size() - offset))
    Invalid("cut short in its pixels");

  TPixels image{int(width), int(rows), 1,
                std::vector<std::uint32_t>(std::size_t(width) * rows)};
  for (std::int64_t y = 0; y < rows; ++y) {
    // A positive height stores the bottom row first.
    const std::size_t in = offset + std::size_t(height > 0 ? rows - 1 - y : y) *
                                        std::size_t(stride);
    std::uint32_t* out = image.Row(int(y));
    for (int x = 0; x < width; ++x) {
      if (bits == 24) {
        const std::size_t p = in + std::size_t(x) * 3;
        // Bytes are stored blue, green, red: 10 20 30 in hex becomes 0xFF302010.
        out[x] = 0xFF000000u | std::uint32_t(File[p + 2]) << 16 |
                 std::uint32_t(File[p + 1]) << 8 | File[p];
        continue;
      }
      const std::uint32_t p = U32(File, in + std::size_t(x) * 4);
      const std::uint32_t a = alpha.mask ? alpha(p) : 0xFF;
      out[x] = a << 24 | red(p) << 16 | green(p) << 8 | blue(p);
    }
  }
  return image;
}
