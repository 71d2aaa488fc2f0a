// The About dialog: the program's icon, title and version, the home-page and
// e-mail links and the key help. Created afresh for each showing by the main
// window's About command and freed when it closes.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TFormAbout;
}

class TFormAbout : public QDialog {
  Q_OBJECT

 public:
  // Builds the dialog and all its components from its stored layout. Owner
  // (may be null) becomes the Qt parent and frees the dialog with itself if
  // the caller has not freed it first.
  explicit TFormAbout(QWidget* Owner);
  ~TFormAbout() override;

  // The Close button's handler: closes the dialog (a modal exec() returns
  // with the Rejected result).
  void Button1Click();

 private:
  std::unique_ptr<Ui::TFormAbout> ui;
};

// The dialog while the About command shows it; null otherwise.
extern TFormAbout* FormAbout;
