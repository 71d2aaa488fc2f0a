// The application object: owns the program's windows and runs the event loop.
//
// One TApplication exists while the program runs; the global `Application`
// points at it from its construction to its destruction. Initialize() makes
// the toolkit's application (unless one exists already, as in tests), whose
// event delivery is guarded: an exception that no handler caught is handed
// to HandleException() and the loop goes on. Every handler of the windows
// and the board that an event runs is called through Guard() as well: the
// forms' key, resize and create events, menu commands and button clicks
// (Form.h) and timer ticks (Timer.h), so that their exceptions never cross
// the toolkit's code, which does not support that.
//
// CreateForm() makes a window owned by the application; the first one made
// is the main form. Run() shows the main form and returns when it has been
// closed (never, in a browser). The destructor frees every owned form,
// newest first, and then the toolkit's application if Initialize() made it.
//
// The report of an uncaught exception is ShowException() by default; set
// OnException to replace it (tests do, so that nothing ever waits for a
// click).
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"

class TForm;

class TApplication : public TObject {
 public:
  // Becomes `Application`. argc and argv are handed to the toolkit by
  // Initialize() and must outlive this object.
  TApplication(int& argc, char** argv);
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Starts the toolkit: makes its application object (guarded, see above)
  // unless one exists, links it to the page that carries it in a browser
  // (Page.h), and gives the program its title, icon and desktop entry.
  // Where no window can be opened at all (no display, no platform plugin, no
  // Wayland compositor when Wayland alone is asked for), says so in one plain
  // line through ReportStartup() (StartupReport.h: standard error, and a
  // message box on Windows) and ends the program with exit code 2; Display.h
  // says what each window system checks.
  void Initialize();

  // Makes a window of class T owned by the application and stores it in
  // Reference. The first form made becomes the main form.
  // REQUIRES: T derives from TForm and has a constructor T(TForm* Owner).
  template <class T>
  void CreateForm(T*& Reference) {
    T* form = new T(nullptr);
    Adopt(form);
    Reference = form;
  }

  // Shows the main form and handles events until the main form has closed
  // (or Terminate() was called). Returns at once without a main form.
  void Run();
  // Ends the program; later calls do nothing. Every timer stops at once.
  // On a desktop the event loop ends and Run() returns; in a browser, whose
  // loop never ends, the page is told and the forms are freed once the
  // event being delivered is done (ProgramEnd.h).
  void Terminate();
  bool Terminated() const { return terminated_; }

  TForm* MainForm() const { return main_; }

  // Calls Handler; an exception it throws is reported by HandleException()
  // and goes no further.
  void Guard(const std::function<void()>& Handler);

  // Reports the exception being handled (call it only inside a catch block):
  // through OnException if set, else by ShowException().
  void HandleException(TObject* Sender);
  // Tells the player E's message, each system in its own way. On a desktop
  // (desktop/ShowException.cpp) in a modal message box titled with Title,
  // returning once the player has closed it. In a browser
  // (web/ShowException.cpp), whose main thread runs no nested event loop,
  // by handing the text to the page's global function zelvoraError(text),
  // or to standard error on a page without one, returning at once.
  void ShowException(const std::exception& E);

  // Replaces the report of uncaught exceptions when set.
  std::function<void(TObject* Sender, const std::exception& E)> OnException;

  std::string Title = "Zelvora";

 private:
  void Adopt(TForm* Form);
  // Frees every owned form, newest first; MainForm() is null afterwards.
  void ReleaseForms();

  // The toolkit's side: its application object, when Initialize() made it.
  struct Toolkit;

  int& argc_;
  char** argv_;
  std::unique_ptr<Toolkit> toolkit_;
  std::vector<TForm*> forms_;  // owned, in order of creation
  TForm* main_ = nullptr;
  bool terminated_ = false;
};

// The application object while one exists; null otherwise.
extern TApplication* Application;

// Calls Handler through Application->Guard() while an application object
// exists, else plainly: how forms and timers run their handlers.
void Guarded(const std::function<void()>& Handler);
