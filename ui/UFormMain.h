// The main window: the menu bar, the image that shows the field and an empty
// status bar. It owns the one game board from Start to the next Start or to
// Exit, sizes itself to the board's field, hands the board the image's
// canvas, routes keys to it and turns the menu commands into calls of the
// board's small operations. Commands that need a game do nothing before the
// first Start.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/Image.h"
#include "platform/Keys.h"
#include "platform/Menus.h"

class TDispGroup;

namespace Layout {
class TFormMain;
}

class TFormMain : public TForm {
 public:
  // The components, built from the window's layout and owned by the window.
  TPanel* Panel1;
  TImage* Image1;
  TMainMenu* MainMenu1;
  TMenuItem* N1;   // 游戏 (Game)
  TMenuItem* N2;   //   开始 (Start)
  TMenuItem* N3;   //   separator
  TMenuItem* N5;   // 设置 (Settings)
  TMenuItem* N7;   // 退出 (Exit)
  TMenuItem* N21;  //   暂停/继续 (Pause/continue)
  TMenuItem* N10;  //   速度减慢100ms (Slower)
  TMenuItem* N11;  //   速度加快100ms (Faster)
  TMenuItem* N12;  //   正常速度(500ms) (Normal speed)
  TMenuItem* N6;   //   separator
  TStatusBar* StatusBar1;
  TMenuItem* N14;  //   网格(显示/关闭) (Grid)
  TMenuItem* N13;  //   重新开始 (Restart)
  TMenuItem* N9;   // 关于 (About)

  // True exactly while a board exists.
  bool started = false;

  // The bitmap resource Start loads the tile sheet from. Tests point it at
  // a resource the program does not have.
  int sheetresource = 101;

  // Builds the window from its layout; no board exists yet.
  explicit TFormMain(TForm* Owner);
  // Releases the board, if any.
  ~TFormMain() override;

  // Start: a new board on the image's canvas, the window fitted to it, the
  // field drawn and the clock running. Throws when the tile sheet cannot be
  // loaded; then no board exists.
  void gamestart();
  // Fits the window to the board's field, paints it afresh and starts the
  // clock. REQUIRES: a board.
  void init();
  // Exit: releases the board, if any, and closes the window.
  void progexit();

  void FormCreate(TObject* Sender);
  void FormKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
  void N2Click(TObject* Sender);   // Start
  void N13Click(TObject* Sender);  // Restart
  void N21Click(TObject* Sender);  // Pause/continue
  void N10Click(TObject* Sender);  // Slower
  void N11Click(TObject* Sender);  // Faster
  void N12Click(TObject* Sender);  // Normal speed
  void N14Click(TObject* Sender);  // Grid
  void N7Click(TObject* Sender);   // Exit
  void N9Click(TObject* Sender);   // About

 private:
  // Releases the board, if any, and clears started.
  void releaseboard();
  // Grows the window where the image is smaller than the field, and the
  // picture where the image is larger than it.
  void fit();
  void FormResize(TObject* Sender);

  std::unique_ptr<Layout::TFormMain> ui;
};

// The main window, made by the application object at start.
extern TFormMain* FormMain;
// The current board; none before the first Start and after Exit. Owned by
// the main window's code.
extern TDispGroup* DispGroup;
