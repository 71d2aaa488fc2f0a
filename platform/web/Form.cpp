// The browser's side of a form: a frame on the page's screen (Elements.h),
// placed and sized by the form itself. The page has no window manager: the
// frame is the form's own and known from the start, nothing resizes a form
// but the form, and so OnResize never fires here.
//
// A modal form: the page's main thread runs no nested event loop, so
// ShowModal() shows the form above a shade that keeps the pointer from
// every form under it, gives it the keyboard (ActiveForm()) and returns at
// once with mrNone. What the desktop does once its loop returns happens
// when the form hides instead: the result is set, the shade goes, and a
// form released meanwhile is freed once the event being delivered is done.
#include "platform/Form.h"

#include <emscripten/emscripten.h>

#include <algorithm>

#include "platform/Application.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "platform/web/Elements.h"

namespace {

unsigned activations = 0;

int MenuHeight(const TForm* Form) {
  const TMainMenu* menu = Form->Menu();
  return menu && menu->Count() > 0 ? kMenuBar : 0;
}

void Activate(TForm* Form) {
  for (TForm* f : Forms()) zw_flag(f->GetPeer()->node, efActive, f == Form);
  FormPeer(Form)->activated = ++activations;
}

// Hides the form; a modal showing of it ends.
void Hide(TForm* Form) {
  TFormPeer* p = FormPeer(Form);
  if (!p->visible) return;
  p->visible = false;
  zw_show(p->node, 0);
  // The keyboard goes back to the form that now has it, drawn active.
  if (TForm* next = ActiveForm(); next && next->Visible()) Activate(next);
  if (!p->modal) return;
  p->modal = false;
  if (p->modalResult == TForm::mrNone) p->modalResult = TForm::mrCancel;
  zw_unshade(p->node);
  // Not here and now: the event that hid the form is still being
  // delivered to it.
  if (p->release)
    Defer([Form] {
      if (std::find(Forms().begin(), Forms().end(), Form) != Forms().end())
        delete Form;
    });
}

// Centred on the screen; a form larger than the screen at its top left.
void Centre(TForm* Form) {
  TFormPeer* p = FormPeer(Form);
  p->left = std::max(zw_screen_width() - Form->Width(), 0) / 2;
  p->top = std::max(zw_screen_height() - Form->Height(), 0) / 2;
  ApplyFrame(Form);
}

// The controls placed on Control and on those, in the order they were made.
void Descendants(TControl* Control, std::vector<TControl*>& Out) {
  for (TControl* c : Control->GetPeer()->children) {
    Out.push_back(c);
    Descendants(c, Out);
  }
}

}  // namespace

std::vector<TForm*>& Forms() {
  static std::vector<TForm*> forms;
  return forms;
}

// The frame's place and size, and the client area's controls laid out.
void ApplyFrame(TForm* Form) {
  TFormPeer* p = FormPeer(Form);
  zw_frame(p->node, p->left, p->top, Form->Width(), Form->Height(), kBorder,
           kTitleBar, MenuHeight(Form));
  Realign(Form);
}

TForm* ActiveForm() {
  TForm* best = nullptr;
  for (TForm* f : Forms()) {
    const TFormPeer* p = FormPeer(f);
    if (!p->visible) continue;
    if (!best || p->modal > FormPeer(best)->modal ||
        (p->modal == FormPeer(best)->modal &&
         p->activated > FormPeer(best)->activated))
      best = f;
  }
  if (!best && Application) best = Application->MainForm();
  return best;
}

bool TakesFocus(const TControl* Control) {
  if (!dynamic_cast<const TMemo*>(Control) &&
      !dynamic_cast<const TButton*>(Control))
    return false;
  for (const TControl* c = Control; c; c = c->Parent())
    if (!c->Visible() && !dynamic_cast<const TForm*>(c)) return false;
  return true;
}

void FocusControl(TForm* Form, TControl* Control) {
  TFormPeer* p = FormPeer(Form);
  if (p->focused && p->focused != Control)
    zw_flag(p->focused->GetPeer()->node, efFocused, 0);
  p->focused = Control;
  if (!Control) return;
  zw_flag(Control->GetPeer()->node, efFocused, 1);
  if (p->visible) zw_focus(Control->GetPeer()->node);
}

bool TabFocus(TForm* Form, bool Back) {
  TFormPeer* p = FormPeer(Form);
  std::vector<TControl*> all = p->tabOrder;
  if (all.empty()) Descendants(Form, all);
  std::vector<TControl*> order;
  for (TControl* c : all)
    if (TakesFocus(c)) order.push_back(c);
  if (order.empty()) return false;
  const auto at = std::find(order.begin(), order.end(), p->focused);
  std::size_t i = 0;
  if (at != order.end()) {
    const std::size_t n = order.size(), now = std::size_t(at - order.begin());
    i = Back ? (now + n - 1) % n : (now + 1) % n;
  } else if (Back) {
    i = order.size() - 1;
  }
  FocusControl(Form, order[i]);
  return true;
}

// ------------------------------------------------------------------ TForm

TForm::TForm(TForm* Owner) : TControl(Owner, nullptr) {
  auto peer = std::make_unique<TFormPeer>(this);
  peer->node = zw_element(ekForm, 0, this);
  peer->client = zw_client(peer->node);
  peer->visible = false;
  zw_flag(peer->node, efDialog, Owner != nullptr);
  const auto icon = FindResource("ICON", "MAINICON");
  if (!icon.empty()) zw_icon(peer->node, icon.data(), int(icon.size()));
  Attach(std::move(peer));
  Forms().push_back(this);
  zw_flag(GetPeer()->node, efCloseBox, (BorderIcons() & biSystemMenu) != 0);
  ApplyFrame(this);
}

TForm::~TForm() {
  // The components go while the form is whole, then its frame (TControl).
  FreeComponents();
  TFormPeer* p = FormPeer(this);
  if (p->modal) zw_unshade(p->node);
  std::erase(Forms(), this);
}

void TForm::SetCaption(std::string_view Value) {
  caption_ = Value;
  ElementText(GetPeer()->node, Value);
}

void TForm::SetBorderStyle(TFormBorderStyle Value) { borderStyle_ = Value; }

void TForm::SetBorderIcons(TBorderIcons Value) {
  borderIcons_ = Value;
  zw_flag(GetPeer()->node, efCloseBox, (Value & biSystemMenu) != 0);
}

void TForm::FollowScreen() {
  if (position_ == poScreenCenter && Visible()) Centre(this);
}

int TForm::Width() const { return GetPeer()->width + 2 * kBorder; }
int TForm::Height() const {
  return GetPeer()->height + 2 * kBorder + kTitleBar + MenuHeight(this);
}

void TForm::SetWidth(int Value) { SetClientWidth(Value - 2 * kBorder); }

void TForm::SetHeight(int Value) {
  SetClientHeight(Value - 2 * kBorder - kTitleBar - MenuHeight(this));
}

int TForm::ClientWidth() const { return GetPeer()->width; }
int TForm::ClientHeight() const { return GetPeer()->height; }

void TForm::SetClientWidth(int Value) {
  GetPeer()->width = std::max(Value, 1);
  ApplyFrame(this);
}

void TForm::SetClientHeight(int Value) {
  GetPeer()->height = std::max(Value, 1);
  ApplyFrame(this);
}

void TForm::SetTabOrder(const std::vector<TControl*>& Controls) {
  FormPeer(this)->tabOrder = Controls;
  for (TControl* c : Controls) zw_tab_index(c->GetPeer()->node, 0);
}

void TForm::Show() {
  TFormPeer* p = FormPeer(this);
  p->visible = true;
  if (position_ == poScreenCenter) Centre(this);
  zw_show(p->node, 1);
  zw_raise(p->node, p->modal);
  Activate(this);
  // The first control in tab order takes the focus, drawn from the start.
  if (!p->focused || !TakesFocus(p->focused))
    TabFocus(this, false);
  else
    FocusControl(this, p->focused);
}

bool TForm::Visible() const { return GetPeer()->visible; }

int TForm::ShowModal() {
  TFormPeer* p = FormPeer(this);
  p->modalResult = mrNone;
  p->modal = true;
  Show();
  return mrNone;
}

int TForm::ModalResult() const { return FormPeer(this)->modalResult; }

void TForm::SetModalResult(int Value) {
  TFormPeer* p = FormPeer(this);
  p->modalResult = Value;
  if (Value != mrNone && p->modal) Hide(this);
}

void TForm::Release() {
  TFormPeer* p = FormPeer(this);
  if (p->modal)
    p->release = true;  // freed when the showing ends
  else
    delete this;
}

void TForm::Close() {
  Hide(this);
  if (Application && Application->MainForm() == this) Application->Terminate();
}

void TForm::DoCreate() {
  if (OnCreate) Guarded([&] { OnCreate(this); });
}

// The press of a pointer on a form.
extern "C" EMSCRIPTEN_KEEPALIVE void zw_on_activate(void* Form) {
  auto* form = static_cast<TForm*>(Form);
  if (std::find(Forms().begin(), Forms().end(), form) != Forms().end() &&
      form->Visible())
    Activate(form);
}
