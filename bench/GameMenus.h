// The game window's menu bar as the baselines build it (bench_bare and the
// browser's bare page): made by uic from the game's own layout, cut down to
// its menu bar (GameMenus.cmake), so the same menus, captions, separators
// and order as the game's, with no handlers. A baseline pays for the same
// menu bar as the game.
#pragma once

#include <QMenuBar>

#include "ui_GameMenus.h"

// Fills Bar, a menu bar with nothing in it yet, with the game's menus.
inline void AddGameMenus(QMenuBar* Bar) { Ui::GameMenus().setupUi(Bar); }
