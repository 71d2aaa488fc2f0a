// The About dialog: the program's icon, title and version, the home-page and
// e-mail links and the key help. The main window's About command creates it
// afresh for each showing, shows it modally and frees it when it closes
// (TForm::Release()).
//
// Keys: the Close button starts with the focus, so Enter or Space closes the
// dialog at once; Escape does nothing; Tab moves between the Close button
// and the key help only. The close box closes it as the button does.
#pragma once

#include <memory>

#include "platform/Form.h"

namespace Layout {
class TFormAbout;
}

// The maker's home page and e-mail address: the two links' only source.
inline constexpr char HomePageAddress[] = "https://www.example.com/zelvora/";
inline constexpr char MailAddress[] = "zelvora@example.com";

class TFormAbout : public TForm {
 public:
  // Builds the dialog and all its components from its stored layout. Owner
  // (may be null) owns the dialog and frees it with itself if the caller
  // has not freed it first.
  explicit TFormAbout(TForm* Owner);
  // Clears FormAbout when it refers to this dialog.
  ~TFormAbout() override;

  // The Close button's handler: closes the dialog, which ends its modal
  // showing with mrCancel.
  void Button1Click(TObject* Sender);

 private:
  std::unique_ptr<Layout::TFormAbout> ui;
};

// The dialog the About command made, from its making until it is freed;
// null otherwise.
extern TFormAbout* FormAbout;
