#include "ui/UFormMain.h"

#include <algorithm>

#include "engine/Udiamonds.h"
#include "layout_UFormMain.h"
#include "ui/UnitFormAbout.h"

TFormMain* FormMain = nullptr;
TDispGroup* DispGroup = nullptr;

TFormMain::TFormMain(TForm* Owner)
    : TForm(Owner), ui(std::make_unique<Layout::TFormMain>()) {
  ui->setupUi(this);
  Panel1 = ui->Panel1;
  Image1 = ui->Image1;
  MainMenu1 = ui->MainMenu1;
  N1 = ui->N1;
  N2 = ui->N2;
  N3 = ui->N3;
  N5 = ui->N5;
  N7 = ui->N7;
  N21 = ui->N21;
  N10 = ui->N10;
  N11 = ui->N11;
  N12 = ui->N12;
  N6 = ui->N6;
  StatusBar1 = ui->StatusBar1;
  N14 = ui->N14;
  N13 = ui->N13;
  N9 = ui->N9;

  OnKeyDown = [this](TObject* s, std::uint16_t& k, TShiftState sh) {
    FormKeyDown(s, k, sh);
  };
  OnResize = [this](TObject* s) { FormResize(s); };
  OnCreate = [this](TObject* s) { FormCreate(s); };
  N2->OnClick = [this](TObject* s) { N2Click(s); };
  N13->OnClick = [this](TObject* s) { N13Click(s); };
  N21->OnClick = [this](TObject* s) { N21Click(s); };
  N10->OnClick = [this](TObject* s) { N10Click(s); };
  N11->OnClick = [this](TObject* s) { N11Click(s); };
  N12->OnClick = [this](TObject* s) { N12Click(s); };
  N14->OnClick = [this](TObject* s) { N14Click(s); };
  N9->OnClick = [this](TObject* s) { N9Click(s); };
  N7->OnClick = [this](TObject* s) { N7Click(s); };
  DoCreate();
}

// The board borrows the image's canvas: it must not outlive the window.
TFormMain::~TFormMain() { releaseboard(); }

void TFormMain::releaseboard() {
  if (!DispGroup) return;
  delete DispGroup;  // its clock stops and goes with it
  DispGroup = nullptr;
  started = false;
}

void TFormMain::FormCreate(TObject*) {}

// ------------------------------------------------------------------ Start

void TFormMain::gamestart() {
  releaseboard();
  // The tile sheet is only needed until the board has taken its own copy;
  // it is released on every path, the failing ones included.
  const auto bitmap = std::make_unique<TBitmap>();
  bitmap->LoadFromResourceID(sheetresource);
  DispGroup = new TDispGroup(bitmap.get(), 1, 2, 15, 20);
  DispGroup->canvas = Image1->Canvas();
  started = true;
  init();
}

void TFormMain::init() {
  SetWidth((DispGroup->right + DispGroup->left) * DispGroup->cellsize + 8);
  SetHeight((DispGroup->bottom + 1) * DispGroup->cellsize + 70);
  // The sizes above allow fixed amounts for the frame, the title bar and the
  // menu bar. Where the system's are larger, grow the window by what is
  // missing, so that the whole field shows.
  fit();
  TBitmap* bitmap = Image1->Picture()->Bitmap();
  bitmap->SetWidth(Image1->Width());
  bitmap->SetHeight(Image1->Height());
  Image1->Canvas()->FillRect(Rect(0, 0, Image1->Width(), Image1->Height()));
  DispGroup->drawwalls();
  DispGroup->drawboard(1);
  DispGroup->drawdiamond();
  DispGroup->setrunning(true);
}

void TFormMain::fit() {
  const int fieldwidth =
      (DispGroup->right + DispGroup->left) * DispGroup->cellsize;
  const int fieldheight = (DispGroup->bottom + 1) * DispGroup->cellsize;
  if (Image1->Width() < fieldwidth)
    SetWidth(Width() + fieldwidth - Image1->Width());
  if (Image1->Height() < fieldheight)
    SetHeight(Height() + fieldheight - Image1->Height());
}

void TFormMain::FormResize(TObject*) {
  // The window system settled on a size of its own after init (a late
  // frame, a size it would not grant): keep the whole field showing and the
  // picture covering the image. The picture never shrinks, so the field
  // drawn on it survives.
  if (!started) return;
  fit();
  TBitmap* bitmap = Image1->Picture()->Bitmap();
  if (bitmap->Width() < Image1->Width() || bitmap->Height() < Image1->Height())
    bitmap->SetSize(std::max(bitmap->Width(), Image1->Width()),
                    std::max(bitmap->Height(), Image1->Height()));
}

// ------------------------------------------------------------------ keys

void TFormMain::FormKeyDown(TObject*, std::uint16_t& Key, TShiftState) {
  if (!started) return;
  if (Key == VK_RETURN)
    DispGroup->setrunning(!DispGroup->getrunning());
  else
    DispGroup->keydown(Key);
}

// ------------------------------------------------------------------ menu

void TFormMain::N2Click(TObject*) { gamestart(); }

void TFormMain::N13Click(TObject*) {
  if (started) DispGroup->restart();
}

void TFormMain::N21Click(TObject*) {
  if (started) DispGroup->setrunning(!DispGroup->getrunning());
}

void TFormMain::N10Click(TObject*) {
  if (started) DispGroup->setinterval(DispGroup->getinterval() + 100);
}

void TFormMain::N11Click(TObject*) {
  if (!started) return;
  if (DispGroup->getinterval() > 100)
    DispGroup->setinterval(DispGroup->getinterval() - 100);
  else
    DispGroup->setinterval(1);
}

void TFormMain::N12Click(TObject*) {
  if (started) DispGroup->setinterval(500);
}

void TFormMain::N14Click(TObject*) {
  if (started) DispGroup->setgrid(!DispGroup->showgrid);
}

void TFormMain::N7Click(TObject*) { progexit(); }

void TFormMain::progexit() {
  releaseboard();
  Close();
}

void TFormMain::N9Click(TObject*) {
  FormAbout = new TFormAbout(this);
  FormAbout->ShowModal();
  FormAbout->Release();
}
