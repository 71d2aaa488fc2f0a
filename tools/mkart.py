#!/usr/bin/env python3
"""Generate Zelvora's artwork.

Writes, next to this script in ../resources:
  tiles.bmp     64x64 24-bit tile sheet, sixteen 16x16 tiles, four per row
  MAINICON.ico  32x32 16-colour application icon
  MAINICON.png  the same icon as a 32x32 RGBA PNG
  MAINICON.bmp  the same pixels as a 32-bit BMP with alpha (0 or 255)
  icons/NxN/com.example.Zelvora.png  the icon at 32, 64, 128 and 256 pixels
  zelvora-windows.ico  the icon for Windows' shell: 16 to 256 pixels, 32-bit

Only the standard library is used and the output is fully deterministic, so
running the script again reproduces the committed files byte for byte.

Optional: ``--preview DIR`` also writes enlarged previews of the artwork into
DIR (art_preview_tiles.png, art_preview_icon.png) for eyeballing.
"""

import os
import struct
import sys
import zlib

TILE = 16
SHEET_COLS = 4
SHEET = TILE * SHEET_COLS  # 64
ICON = 32

# The game draws the sheet with this colour treated as transparent, so the
# artwork must never contain it.
COLOUR_KEY = (255, 0, 255)

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


def mix(a, b, t):
    """Linear blend from colour a (t=0) to colour b (t=1), rounded."""
    return tuple(int(round(ca + (cb - ca) * t)) for ca, cb in zip(a, b))


def tint(c, t):
    """Move colour c a fraction t of the way towards white."""
    return mix(c, WHITE, t)


def shade(c, t):
    """Move colour c a fraction t of the way towards black."""
    return mix(c, BLACK, t)


# ---------------------------------------------------------------------------
# Tiles
# ---------------------------------------------------------------------------

# Colour of the sunken inner rectangle of each bevelled block, tiles 2..15.
BLOCK_COLOURS = {
    2: (208, 32, 32),     # red
    3: (240, 128, 16),    # orange
    4: (56, 168, 240),    # sky blue
    5: (32, 168, 48),     # green
    6: (136, 64, 216),    # violet
    7: (232, 200, 0),     # yellow
    8: (0, 144, 144),     # teal
    9: (184, 32, 176),    # purple-magenta
    10: (248, 128, 112),  # salmon pink
    11: (128, 136, 24),   # olive green
    12: (32, 64, 208),    # royal blue
    13: (128, 136, 240),  # periwinkle
    14: (224, 72, 120),   # rose
    15: (136, 216, 136),  # pale green
}


def block_palette(c):
    """Shades for a bevelled block whose inner rectangle is colour c."""
    return {
        "hilite": tint(c, 0.78),   # outermost top/left line
        "light": tint(c, 0.52),    # second top/left line
        "body": tint(c, 0.30),
        "dark": shade(c, 0.25),    # second bottom/right line
        "shadow": shade(c, 0.50),  # outermost bottom/right line
        "ring": tint(c, 0.70),
        "deep": shade(c, 0.28),    # inner rectangle, top-left corner
        "lit": tint(c, 0.22),      # inner rectangle, bottom-right corner
    }


# Tile 1 is the neutral grey block; its shades are picked by hand so that the
# light and dark bands read as plain greys rather than tints of a hue.
GREY_PALETTE = {
    "hilite": (248, 248, 248),
    "light": (224, 224, 224),
    "body": (192, 192, 192),
    "dark": (120, 120, 120),
    "shadow": (72, 72, 72),
    "ring": (232, 232, 232),
    "deep": (104, 104, 104),
    "lit": (160, 160, 160),
}

# Inner rectangle and the ring around it, in tile coordinates (inclusive).
INNER_X0, INNER_X1, INNER_Y0, INNER_Y1 = 4, 11, 5, 10
RING_X0, RING_X1, RING_Y0, RING_Y1 = 3, 12, 4, 11
BAND = 2  # width of the light and dark bevel bands


def bevel_side(x, y):
    """Classify pixel (x, y) of a tile against the bevel border.

    Returns (band, depth): band is 'light' (top/left), 'dark' (bottom/right)
    or None inside the border; depth counts lines in from the tile edge."""
    top_left = min(x, y)
    bottom_right = min(TILE - 1 - x, TILE - 1 - y)
    depth = min(top_left, bottom_right)
    if depth >= BAND:
        return None, depth
    if top_left < bottom_right:
        return "light", depth
    if bottom_right < top_left:
        return "dark", depth
    # Top-right and bottom-left corners: split along the anti-diagonal.
    return ("light" if x + y < TILE - 1 else "dark"), depth


def block_tile(pal):
    px = [[None] * TILE for _ in range(TILE)]
    for y in range(TILE):
        for x in range(TILE):
            side, depth = bevel_side(x, y)
            if side == "light":
                c = pal["hilite"] if depth == 0 else pal["light"]
            elif side == "dark":
                c = pal["shadow"] if depth == 0 else pal["dark"]
            elif INNER_X0 <= x <= INNER_X1 and INNER_Y0 <= y <= INNER_Y1:
                # Sunken: darkest where the light is blocked (top-left),
                # brightening towards the bottom-right.
                u = (x - INNER_X0) / (INNER_X1 - INNER_X0)
                v = (y - INNER_Y0) / (INNER_Y1 - INNER_Y0)
                c = mix(pal["deep"], pal["lit"], (u + v) / 2)
            elif RING_X0 <= x <= RING_X1 and RING_Y0 <= y <= RING_Y1:
                c = pal["ring"]
            else:
                c = pal["body"]
            px[y][x] = c
    return px


WALL_FILL = (204, 200, 216)     # pale lavender-grey
WALL_OUTLINE = (168, 160, 128)  # khaki-grey
WALL_CENTRE = (248, 240, 212)   # cream


def wall_tile():
    px = [[WALL_FILL] * TILE for _ in range(TILE)]
    for y in range(3, 13):
        for x in range(3, 13):
            edge = x in (3, 12) or y in (3, 12)
            px[y][x] = WALL_OUTLINE if edge else WALL_CENTRE
    return px


def make_tiles():
    tiles = [wall_tile(), block_tile(GREY_PALETTE)]
    for t in range(2, 16):
        tiles.append(block_tile(block_palette(BLOCK_COLOURS[t])))
    return tiles


def make_sheet():
    sheet = [[None] * SHEET for _ in range(SHEET)]
    for t, tile in enumerate(make_tiles()):
        ox, oy = (t % SHEET_COLS) * TILE, (t // SHEET_COLS) * TILE
        for y in range(TILE):
            for x in range(TILE):
                sheet[oy + y][ox + x] = tile[y][x]
    return sheet


def encode_bmp24(img):
    """Uncompressed bottom-up 24-bit BMP with a BITMAPINFOHEADER."""
    h, w = len(img), len(img[0])
    stride = (w * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(img):
        for r, g, b in row:
            pixels += bytes((b, g, r))
        pixels += b"\0" * (stride - w * 3)
    offset = 14 + 40
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info_header = struct.pack(
        "<IiiHHIIiiII",
        40,           # header size
        w, h,         # positive height: rows stored bottom-up
        1, 24,        # planes, bits per pixel
        0,            # BI_RGB
        len(pixels),
        2835, 2835,   # 72 dpi
        0, 0,         # no colour table
    )
    return file_header + info_header + bytes(pixels)


def encode_bmp32(rgba):
    """Bottom-up 32-bit BMP with alpha: a BITMAPV4HEADER, BI_BITFIELDS with
    the masks of 0xAARRGGBB pixels, sRGB."""
    h, w = len(rgba), len(rgba[0])
    pixels = bytearray()
    for row in reversed(rgba):
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    offset = 14 + 108
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info_header = struct.pack(
        "<IiiHHIIiiII4I4s36s3I",
        108,          # header size: BITMAPV4HEADER
        w, h,         # positive height: rows stored bottom-up
        1, 32,        # planes, bits per pixel
        3,            # BI_BITFIELDS
        len(pixels),
        2835, 2835,   # 72 dpi
        0, 0,         # no colour table
        0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000,  # red, green, blue, alpha
        b"BGRs",      # LCS_sRGB
        bytes(36),    # no end points: sRGB
        0, 0, 0,      # no gamma: sRGB
    )
    return file_header + info_header + bytes(pixels)


# ---------------------------------------------------------------------------
# Icon
# ---------------------------------------------------------------------------

VGA = [
    (0, 0, 0),        # 0 black
    (128, 0, 0),      # 1 maroon
    (0, 128, 0),      # 2 green
    (128, 128, 0),    # 3 olive
    (0, 0, 128),      # 4 navy
    (128, 0, 128),    # 5 purple
    (0, 128, 128),    # 6 teal
    (192, 192, 192),  # 7 silver
    (128, 128, 128),  # 8 grey
    (255, 0, 0),      # 9 red
    (0, 255, 0),      # 10 lime
    (255, 255, 0),    # 11 yellow
    (0, 0, 255),      # 12 blue
    (255, 0, 255),    # 13 fuchsia
    (0, 255, 255),    # 14 aqua
    (255, 255, 255),  # 15 white
]
BLK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHT = range(8, 16)
CLEAR = None  # transparent icon pixel


def fill(img, x0, y0, x1, y1, c):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            img[y][x] = c


def icon_block(img, x0, y0, size=10):
    """A large grey bevelled block with a sunken centre."""
    x1, y1 = x0 + size - 1, y0 + size - 1
    fill(img, x0, y0, x1, y1, SILVER)
    fill(img, x0, y0, x1, y0, WHT)
    fill(img, x0, y0, x0, y1, WHT)
    fill(img, x0 + 1, y1 - 1, x1 - 1, y1 - 1, GREY)
    fill(img, x1 - 1, y0 + 1, x1 - 1, y1 - 1, GREY)
    fill(img, x0, y1, x1, y1, BLK)
    fill(img, x1, y0, x1, y1, BLK)
    # sunken centre, as on the tiles: a pale ring around a darker well
    fill(img, x0 + 2, y0 + 2, x1 - 3, y1 - 3, WHT)
    fill(img, x0 + 3, y0 + 3, x1 - 4, y1 - 4, GREY)
    # lighter towards the bottom-right, like the tiles' inner rectangle
    img[y0 + 5][x0 + 5] = img[y0 + 4][x0 + 5] = img[y0 + 5][x0 + 4] = SILVER


def icon_cell(img, x0, y0, body, edge):
    """A 4x4 playing-field cell: 3x3 face with a shaded bottom/right lip."""
    fill(img, x0, y0, x0 + 3, y0 + 3, edge)
    fill(img, x0, y0, x0 + 2, y0 + 2, body)


def make_icon():
    img = [[CLEAR] * ICON for _ in range(ICON)]

    # Four big grey blocks in an L hugging the bottom and right edges.
    for x0, y0 in ((2, 22), (12, 22), (22, 22), (22, 12)):
        icon_block(img, x0, y0)

    # The well: a cyan field inside dark teal walls and floor, open at the top.
    fill(img, 2, 1, 21, 21, AQUA)
    fill(img, 2, 1, 3, 21, TEAL)    # left wall
    fill(img, 20, 1, 21, 21, TEAL)  # right wall
    fill(img, 2, 20, 21, 21, TEAL)  # floor

    # The pit is four 4-pixel cells wide (x 4..19). A T piece falls near the
    # top, its stem lined up with the one hole left in the floor row.
    for cx, cy in ((8, 4), (12, 4), (16, 4), (12, 8)):
        icon_cell(img, cx, cy, LIME, GREEN)

    # Settled squares along the floor.
    icon_cell(img, 4, 16, RED, MAROON)
    icon_cell(img, 8, 16, YELLOW, OLIVE)
    icon_cell(img, 16, 16, LIME, GREEN)
    return img


def encode_ico4(img):
    """Single-image .ico: 4bpp XOR bitmap + 1bpp AND mask, VGA palette."""
    size = len(img)
    xor_stride = ((size * 4 + 31) // 32) * 4
    and_stride = ((size + 31) // 32) * 4
    xor = bytearray()
    mask = bytearray()
    for row in reversed(img):
        idx = [BLK if c is CLEAR else c for c in row]
        line = bytearray()
        for i in range(0, size, 2):
            line.append((idx[i] << 4) | idx[i + 1])
        xor += line + b"\0" * (xor_stride - len(line))
        bits = bytearray(and_stride)
        for x, c in enumerate(row):
            if c is CLEAR:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in VGA)
    dib = struct.pack(
        "<IiiHHIIiiII",
        40, size, size * 2,   # height covers XOR + AND
        1, 4, 0,
        len(xor) + len(mask),
        0, 0, 0, 0,
    ) + palette + bytes(xor) + bytes(mask)
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(dib), 6 + 16)
    return header + entry + dib


def halve(rgba):
    """Each 2x2 block as one pixel: the mean of its opaque pixels, opaque
    where at least two of the four are."""
    out = []
    for y in range(0, len(rgba), 2):
        row = []
        for x in range(0, len(rgba[0]), 2):
            block = [rgba[y + j][x + i] for j in (0, 1) for i in (0, 1)]
            solid = [p for p in block if p[3]]
            if len(solid) < 2:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple((sum(p[c] for p in solid) + len(solid) // 2)
                                 // len(solid) for c in range(3)) + (255,))
        out.append(row)
    return out


def resample(rgba, size):
    """Nearest-pixel scaling to size x size."""
    n = len(rgba)
    return [[rgba[y * n // size][x * n // size] for x in range(size)]
            for y in range(size)]


def encode_ico32(images):
    """Multi-image .ico: 32-bit BGRA DIBs with their AND masks, and PNG for
    256 pixels, as Windows' shell reads them."""
    blobs = []
    for img in images:
        size = len(img)
        if size >= 256:
            blobs.append((size, encode_png(img)))
            continue
        xor = bytearray()
        for row in reversed(img):
            for r, g, b, a in row:
                xor += bytes((b, g, r, a))
        and_stride = ((size + 31) // 32) * 4
        mask = bytearray()
        for row in reversed(img):
            bits = bytearray(and_stride)
            for x, p in enumerate(row):
                if p[3] == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
        dib = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                          len(xor) + len(mask), 0, 0, 0, 0) + xor + mask
        blobs.append((size, dib))
    header = struct.pack("<HHH", 0, 1, len(blobs))
    entries, data = b"", b""
    offset = 6 + 16 * len(blobs)
    for size, blob in blobs:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32,
                               len(blob), offset + len(data))
        data += blob
    return header + entries + data


def icon_rgba(img):
    return [[(0, 0, 0, 0) if c is CLEAR else VGA[c] + (255,) for c in row]
            for row in img]


# ---------------------------------------------------------------------------
# PNG
# ---------------------------------------------------------------------------

def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def encode_png(img):
    """PNG from rows of (r, g, b) or (r, g, b, a) tuples."""
    h, w = len(img), len(img[0])
    channels = len(img[0][0])
    colour_type = 6 if channels == 4 else 2
    raw = bytearray()
    for row in img:
        raw.append(0)  # filter: none
        for p in row:
            raw += bytes(p)
    return (b"\x89PNG\r\n\x1a\n"
            + _chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, colour_type, 0, 0, 0))
            + _chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + _chunk(b"IEND", b""))


# ---------------------------------------------------------------------------
# Previews
# ---------------------------------------------------------------------------

def enlarge(img, k):
    return [[p for p in row for _ in range(k)] for row in img for _ in range(k)]


def over(rgba, bg):
    r, g, b, a = rgba
    return bg if a == 0 else (r, g, b)


def write_previews(directory, sheet, icon):
    # Tile sheet at 8x, plus a small mock playfield at 3x showing the tiles
    # side by side as they appear in the game.
    write(os.path.join(directory, "art_preview_tiles.png"),
          encode_png(enlarge(sheet, 8)))
    tiles = make_tiles()
    layout = [
        "0000000000",
        "0........0",
        "0...44...0",
        "0....44..0",
        "0........0",
        "0.7......0",
        "0.77..3..0",
        "0.7c2233.0",
        "09cc522a30",
        "099b55aa10",
        "0dde6f1180",
        "0000000000",
    ]
    board = []
    for line in layout:
        for y in range(TILE):
            row = []
            for ch in line:
                if ch == ".":
                    row += [(24, 24, 32)] * TILE
                else:
                    row += tiles[int(ch, 16)][y]
            board.append(row)
    write(os.path.join(directory, "art_preview_board.png"),
          encode_png(enlarge(board, 3)))
    # Icon at 8x on a light and on a dark title-bar colour, plus actual size.
    light, dark = (240, 240, 240), (32, 32, 40)
    big = enlarge(icon, 8)
    gap = 16
    rows = []
    for y, row in enumerate(big):
        line = []
        for bg in (light, dark):
            line += [over(p, bg) for p in row] + [bg] * gap
        for bg in (light, dark):
            actual = icon[y] if y < ICON else [(0, 0, 0, 0)] * ICON
            line += [over(p, bg) for p in actual] + [bg] * 4
        rows.append(line)
    write(os.path.join(directory, "art_preview_icon.png"), encode_png(rows))


# ---------------------------------------------------------------------------

def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, os.pardir, "resources")
    os.makedirs(out, exist_ok=True)

    sheet = make_sheet()
    for row in sheet:
        for p in row:
            assert p != COLOUR_KEY, "tile sheet contains the transparency key colour"
            assert all(0 <= v <= 255 for v in p)
    write(os.path.join(out, "tiles.bmp"), encode_bmp24(sheet))

    icon = make_icon()
    write(os.path.join(out, "MAINICON.ico"), encode_ico4(icon))
    rgba = icon_rgba(icon)
    write(os.path.join(out, "MAINICON.png"), encode_png(rgba))
    assert all(p[3] in (0, 255) for row in rgba for p in row)
    write(os.path.join(out, "MAINICON.bmp"), encode_bmp32(rgba))

    # The desktop's icon theme wants larger sizes too: whole-number
    # enlargements of the same pixels, with no smoothing.
    for k in (1, 2, 4, 8):
        size = ICON * k
        folder = os.path.join(out, "icons", "%dx%d" % (size, size))
        os.makedirs(folder, exist_ok=True)
        write(os.path.join(folder, "com.example.Zelvora.png"),
              encode_png(enlarge(rgba, k)))

    # Windows' shell picks the size nearest to what it shows (16 in lists,
    # 32 and 48 on the desktop, up to 256 in large views).
    small = halve(rgba)
    sizes = [small, rgba, resample(rgba, 48), enlarge(rgba, 2), enlarge(rgba, 4),
             enlarge(rgba, 8)]
    write(os.path.join(out, "zelvora-windows.ico"), encode_ico32(sizes))

    if len(argv) >= 2 and argv[0] == "--preview":
        write_previews(argv[1], sheet, rgba)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
