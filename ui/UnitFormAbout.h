// The About dialog: the program's icon, title and version, the home-page and
// e-mail links and the key help. The main window's About command creates it
// afresh for each showing, runs it modally and frees it when it closes.
//
// Keys: the Close button starts with the focus, so Enter or Space closes the
// dialog at once; Escape does nothing; Tab moves between the Close button
// and the key help only. The close box closes it as the button does.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TFormAbout;
}

// The maker's home page and e-mail address: the two links' only source.
inline constexpr char HomePageAddress[] = "https://www.example.com/zelvora/";
inline constexpr char MailAddress[] = "zelvora@example.com";

class TFormAbout : public QDialog {
  Q_OBJECT

 public:
  // Builds the dialog and all its components from its stored layout. Owner
  // (may be null) becomes the Qt parent and frees the dialog with itself if
  // the caller has not freed it first.
  explicit TFormAbout(QWidget* Owner);
  ~TFormAbout() override;

  // The Close button's handler: closes the dialog; a modal exec() returns
  // QDialog::Rejected.
  void Button1Click();

 protected:
  void showEvent(QShowEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

 private:
  std::unique_ptr<Ui::TFormAbout> ui;
};

// The dialog while the About command shows it; null otherwise.
extern TFormAbout* FormAbout;
