#include "ui/UnitFormAbout.h"

#include "ui_UnitFormAbout.h"

TFormAbout* FormAbout = nullptr;

TFormAbout::TFormAbout(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::TFormAbout>()) {
  ui->setupUi(this);
  connect(ui->Button1, &QPushButton::clicked, this, &TFormAbout::Button1Click);
}

TFormAbout::~TFormAbout() = default;

void TFormAbout::Button1Click() { reject(); }
