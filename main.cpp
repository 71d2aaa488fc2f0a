// The program: the application object makes the main window and runs the
// event loop until the main window closes.
#include "platform/Application.h"
#include "ui/UFormMain.h"

int main(int argc, char* argv[]) {
  TApplication application(argc, argv);
  Application->Initialize();
  Application->CreateForm(FormMain);
  Application->Run();
  return 0;
}
