#include "ui/UnitFormAbout.h"

#include "layout_UnitFormAbout.h"

TFormAbout* FormAbout = nullptr;

TFormAbout::TFormAbout(TForm* Owner)
    : TForm(Owner), ui(std::make_unique<Layout::TFormAbout>()) {
  ui->setupUi(this);
  ui->Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  DoCreate();

  // The title in the button-text colour; the other texts keep the
  // window-text colour.
  TFont title = ui->Label1->Font();
  title.Color = clBtnText;
  ui->Label1->SetFont(title);
  // Each exactly as large as its text; the right-aligned one keeps its
  // right edge where the layout put it.
  for (TLabel* l : {ui->Label5, ui->Label1, ui->Label2}) l->SetAutoSize(true);

  ui->RzURLLabel4->SetURL(HomePageAddress);
  ui->RzURLLabel4->SetCaption(HomePageAddress);
  ui->RzURLLabel1->SetURL(std::string("mailto:") + MailAddress);
  ui->RzURLLabel1->SetCaption(MailAddress);
}

TFormAbout::~TFormAbout() {
  if (FormAbout == this) FormAbout = nullptr;
}

void TFormAbout::Button1Click(TObject*) { Close(); }
