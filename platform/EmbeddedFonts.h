// EmbeddedFonts: the fonts the program carries with it.
//
// On a desktop the system has the fonts the program draws with (its
// packages depend on them: a Chinese face and metric twins of Arial and
// Verdana), and the program carries none. A browser offers the program no
// fonts at all: the browser build carries subsets of those faces, cut down
// to the characters its own texts use, as its FONT resources (Resources.h),
// and registers them here. The build picks the file: web/EmbeddedFonts.cpp
// for the browser, desktop/EmbeddedFonts.cpp for a desktop.
#pragma once

// Makes the carried fonts available to every widget and canvas, the Chinese
// face as the fallback of every family the layouts name. Call it once, after
// the toolkit's application exists and before any window is made.
void LoadEmbeddedFonts();
