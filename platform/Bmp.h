// Bmp: the pictures of bitmap files (.bmp), read by code of our own.
//
// Reads the files the program carries: uncompressed, 24 or 32 bits a pixel
// (BI_RGB, or BI_BITFIELDS with masks of any contiguous bits for 32), rows
// bottom-up or top-down, with a BITMAPINFOHEADER or any later header
// (V4, V5). A 32-bit file keeps its alpha where its header gives an alpha
// mask; every other pixel is opaque (alpha 0xFF).
#pragma once

#include <span>

#include "platform/Pixels.h"

// The picture of File, at ratio 1. Throws EInvalidGraphic, saying why, for a
// file that is not such a bitmap or is cut short.
TPixels ReadBmp(std::span<const unsigned char> File);
