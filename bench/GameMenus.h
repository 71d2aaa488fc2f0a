// The game's menu bar as bare Qt builds it for the baselines (bench_bare and
// the browser's bare page): the same menus, captions, separators and order
// as the game's layout, with no handlers, so that a baseline pays for the
// same menu bar as the game.
#pragma once

#include <QMenu>
#include <QMenuBar>
#include <QString>

inline void AddGameMenus(QMenuBar* Bar) {
  QMenu* game = Bar->addMenu(QStringLiteral("游戏"));
  game->addAction(QStringLiteral("开始"));
  game->addSeparator();
  game->addAction(QStringLiteral("重新开始"));
  game->addAction(QStringLiteral("暂停/继续"));
  QMenu* settings = Bar->addMenu(QStringLiteral("设置"));
  settings->addAction(QStringLiteral("速度减慢100ms"));
  settings->addAction(QStringLiteral("速度加快100ms"));
  settings->addAction(QStringLiteral("正常速度(500ms)"));
  settings->addSeparator();
  settings->addAction(QStringLiteral("网格(显示/关闭)"));
  Bar->addAction(QStringLiteral("关于"));
  Bar->addAction(QStringLiteral("退出"));
}
