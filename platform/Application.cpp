#include "platform/Application.h"

#include "platform/Form.h"

TApplication* Application = nullptr;

void TApplication::Adopt(TForm* Form) {
  forms_.push_back(Form);
  if (!main_) main_ = Form;
}

void TApplication::ReleaseForms() {
  while (!forms_.empty()) {
    TForm* form = forms_.back();
    forms_.pop_back();
    delete form;
  }
  main_ = nullptr;
}

void TApplication::Guard(const std::function<void()>& Handler) {
  try {
    Handler();
  } catch (...) {
    HandleException(this);
  }
}

void Guarded(const std::function<void()>& Handler) {
  if (Application)
    Application->Guard(Handler);
  else
    Handler();
}

void TApplication::HandleException(TObject* Sender) {
  try {
    throw;
  } catch (const std::exception& e) {
    if (OnException)
      OnException(Sender, e);
    else
      ShowException(e);
  } catch (...) {
    const Exception e("An error of unknown kind occurred.");
    if (OnException)
      OnException(Sender, e);
    else
      ShowException(e);
  }
}
