// Fonts for text drawn on canvases, and the stand-ins for the layouts'
// fonts, in Qt's terms. Internal to the platform layer's Qt side.
#pragma once

#include <QFont>
#include <QStringList>

#include "platform/Graphics.h"

// The QFont for a canvas font: its face, its size in points and its style
// (bold, italic, underlined). Sizes are turned into pixel heights at 96
// pixels per inch, so text measures the same on every screen. An empty face
// gives a small sans-serif face that can show Chinese text. Text is drawn
// without smoothing, crisp like the tiles. At a device pixel ratio, the
// pixel height is that many times larger, rounded.
QFont CanvasFont(const TFont& Font, double Ratio = 1);

// The metric twins that stand in for a font the layouts name (Arial,
// Verdana: fonts of Windows) where the font itself is missing, most
// alike first; empty for any other family. The desktop's packages install
// the twins; the browser build carries cut-down copies of the first of
// each.
QStringList StandIns(const QString& Family);
