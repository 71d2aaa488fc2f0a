// The program as main() starts it, for tests of its windows: the
// application object, initialised, with the main form made (not yet shown)
// and an exception handler that records what the program reports instead
// of showing a message box. Destroying it frees the form, and with it any
// board, and clears FormMain.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "ui/UFormMain.h"

class GameApplication {
 public:
  GameApplication() : app_(std::make_unique<TApplication>(argc_, argv_)) {
    app_->OnException = [this](TObject*, const std::exception& e) {
      reports.emplace_back(e.what());
    };
    app_->Initialize();
    app_->CreateForm(FormMain);
  }
  ~GameApplication() {
    app_.reset();
    FormMain = nullptr;
  }
  GameApplication(const GameApplication&) = delete;
  GameApplication& operator=(const GameApplication&) = delete;

  TApplication& App() { return *app_; }
  TFormMain* Form() const { return FormMain; }

  // What the exception handler was handed, oldest first.
  std::vector<std::string> reports;

 private:
  static inline int argc_ = 1;
  static inline char arg0_[] = "zelvora-tests";
  static inline char* argv_[] = {arg0_, nullptr};
  std::unique_ptr<TApplication> app_;
};
