// The browser's side of the components: each control, form and menu shows
// as an element of the page (div.form, div.panel, div.image > canvas, ...),
// made and changed through dom.js, which the build links in. The C++ side
// holds every state the contracts define (places, sizes, visibility) and
// tells the page; it knows an element by its handle, a number, 0 for none.
// The page calls back through the exported zw_on_* functions below.
//
// A form's element is its frame: a border of kBorder pixels round the title
// bar (kTitleBar high), the menu bar (kMenuBar high, when the form has a
// menu with items) and the client area, whose bottom strip is the status
// bar. The page's style sheet (dist/web/page.css) draws them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/Image.h"
#include "platform/Menus.h"

// What dom.js does for C++ (see there). Strings go as a pointer and a
// length in bytes of UTF-8.
extern "C" {
void zw_init();
int zw_screen_width();
int zw_screen_height();
double zw_ratio();
int zw_element(int Kind, int Parent, void* Owner);
int zw_client(int Form);
void zw_remove(int Node);
void zw_name(int Node, const char* Text, int Length);
void zw_text(int Node, const char* Text, int Length);
int zw_value(int Node, char* Buffer, int Capacity);
void zw_place(int Node, int Left, int Top, int Width, int Height);
void zw_frame(int Node, int Left, int Top, int Width, int Height, int Border,
              int Title, int Menu);
void zw_show(int Node, int Visible);
void zw_flag(int Node, int Flag, int On);
void zw_font(int Node, const char* Css, int Length, int Underline);
void zw_colour(int Node, int Colour);
void zw_tab_index(int Node, int Index);
void zw_focus(int Node);
void zw_icon(int Node, const unsigned char* Png, int Length);
void zw_raise(int Node, int Modal);
void zw_unshade(int Node);
void zw_menu_add(int Parent, int Item, int Bar);
void zw_menu_attach(int Item);
void zw_menu_caption(int Node, const char* Text, int Length, int Line);
void zw_paint(int Node, const std::uint32_t* Bits, int Width, int Height,
              double CssWidth, double CssHeight, int X, int Y, int W, int H,
              int Transparent);
void zw_measure(const char* Css, int CssLength, const char* Text, int Length,
                int* Out);
void zw_raster(const char* Css, int CssLength, const char* Text, int Length,
               int Width, int Height, int Baseline, int Underline,
               std::uint32_t Ink, std::uint32_t Paper, std::uint32_t* Out);
double zw_now();
int zw_interval(int Id, int Ms);
void zw_clear_interval(int Id);
void zw_defer(int Id, int Ms);
int zw_open(const char* Address, int Length);
void zw_ended();
void zw_error(const char* Text, int Length);
}

// The kinds of element zw_element() makes.
enum TElementKind {
  ekForm = 1,
  ekPanel,
  ekImage,
  ekLabel,
  ekMemo,
  ekButton,
  ekLink,
  ekStatusBar,
  ekMenuBar,
  ekMenuItem
};

// The flags zw_flag() sets.
enum TElementFlag {
  efLowered = 1,  // a panel's lowered edge
  efDialog,       // a form with an owner
  efReadOnly,     // a memo
  efFocused,      // the control with the focus, drawn so
  efGrip,         // a status bar's size grip
  efCloseBox,     // a form's close box
  efRight,        // a label's text at its right edge
  efActive        // the active form's title bar
};

// What a click the page reports was on (zw_on_click).
enum TClickKind { ckMenuItem = 4, ckCloseBox, ckButton, ckLink };

// The form's frame, in pixels.
constexpr int kBorder = 3;
constexpr int kTitleBar = 20;
constexpr int kMenuBar = 20;

struct TControl::Peer {
  virtual ~Peer() = default;
  int node = 0;    // the element
  int client = 0;  // where the controls placed on it go: node, or a form's
                   // client area
  int left = 0, top = 0, width = 0, height = 0;  // a form's: its client's
  bool visible = true;
  std::vector<TControl*> children;  // the controls placed on it, in order
};

// A form's side: its frame's state and its keyboard.
struct TFormPeer : TControl::Peer {
  explicit TFormPeer(TForm* Form) : form(Form) {}
  TForm* form;
  bool shown = false;
  bool modal = false;    // a modal showing runs
  bool release = false;  // Release() was asked while it ran
  int modalResult = TForm::mrNone;
  TControl* focused = nullptr;      // the control with the focus
  std::vector<TControl*> tabOrder;  // SetTabOrder's, else making order
  unsigned activated = 0;           // when it was last activated
};

inline TFormPeer* FormPeer(const TForm* Form) {
  return static_cast<TFormPeer*>(Form->GetPeer());
}

// Gives Control the focus of its form, and draws it so.
void FocusControl(TForm* Form, TControl* Control);
// Whether the control can take the keyboard focus (a memo or a button that
// shows).
bool TakesFocus(const TControl* Control);
// Moves the form's focus to the next control in tab order (or the one
// before); true when there was one to move to.
bool TabFocus(TForm* Form, bool Back);

struct TMenuItem::Peer {
  int node = 0;
};

struct TMainMenu::Peer {
  int node = 0;
};

// Element texts and names.
inline void ElementText(int Node, std::string_view Text) {
  zw_text(Node, Text.data(), int(Text.size()));
}
inline void ElementName(int Node, std::string_view Name) {
  zw_name(Node, Name.data(), int(Name.size()));
}

// The CSS font of a font of ours, at Ratio times its pixel size: the face
// named, then its metric twin among the faces the page carries, then the
// Chinese face for every character the others lack.
std::string CssFont(const TFont& Font, double Ratio = 1);

// Calls Call once the event being delivered is done (after Ms
// milliseconds at the least), through the application's guard.
void Defer(std::function<void()> Call, int Ms = 0);

// Places and sizes a form's frame as the form says, and lays out its
// controls.
void ApplyFrame(TForm* Form);

// Calls Tick every Ms milliseconds, through the application's guard,
// until StopInterval(Id) with the id it returns; no call comes after that.
int StartInterval(int Ms, std::function<void()> Tick);
void StopInterval(int Id);

// Lays out again the controls placed on Control that fill it (alClient),
// and a form's status bar.
void Realign(TControl* Control);

// Every form alive, oldest first.
std::vector<TForm*>& Forms();

// The form whose controls take the keyboard: the modal one shown last, or
// else the one activated last that shows, or else the main form.
TForm* ActiveForm();

// Runs Handler (a key's) through the application's guard, then shows what
// it drew on every image at once: no frame is waited for, and no flush is
// scheduled meanwhile.
void ShowAfter(const std::function<void()>& Handler);

// Every image alive, for the screen's changes of ratio.
std::vector<TImage*>& Images();
// Shows what the image's picture holds, all of it (Whole) or what was
// drawn since the last time.
void Paint(TImage* Image, bool Whole);
