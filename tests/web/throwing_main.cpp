// A program for the page's tests that throws from its key handler: each key
// pressed raises an error naming how many keys came before it. The page
// must show each one in its box while the program goes on, as the desktop
// program reports an error and goes on.
#include <cstdint>
#include <string>

#include "platform/Application.h"
#include "platform/Form.h"

int main(int argc, char* argv[]) {
  TApplication application(argc, argv);
  Application->Initialize();
  TForm* form = nullptr;
  Application->CreateForm(form);
  form->SetPosition(TForm::poScreenCenter);
  form->SetClientWidth(240);
  form->SetClientHeight(160);
  int keys = 0;
  form->OnKeyDown = [&keys](TObject*, std::uint16_t&, TShiftState) {
    throw Exception("key " + std::to_string(++keys) + " threw");
  };
  Application->Run();
  return 0;
}
