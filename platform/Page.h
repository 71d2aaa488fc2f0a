// Page: the program's side of the page that carries it in a browser.
//
// In a browser the program's window lives on a page (dist/web/) that does
// more than show it: it fits the canvas to the screen and to every turn of
// the device, offers touch controls, and notices when it is hidden. For
// that the page calls functions the program exports to it:
//   zelvoraWindowSize()   the main form's outer size, [width, height] in
//                         the screen's pixels, or null before it shows;
//   zelvoraPageHidden()   disables every running clock, as the Pause
//                         command does (TTimer::DisableAll()); true if one
//                         was running;
//   zelvoraClockRunning() whether any clock runs;
//   zelvoraFollowScreen() after the page has changed the screen's size
//                         (and with it, on a touch screen, the pixel ratio
//                         the toolkit draws at): every form centred on the
//                         screen goes to its new centre
//                         (TForm::FollowScreen()), every window is drawn
//                         afresh.
// And the links the program opens (OpenAddress(), URLLabel.h) open in a
// new tab that cannot reach back into the game's.
//
// The page finds them on the program's module, where web/dom.js puts them;
// ConnectPage() is what brings them into the program. A desktop has no
// page: there ConnectPage() does nothing. The build picks the
// implementation: web/Page.cpp for the browser, desktop/Page.cpp for every
// desktop.
#pragma once

// Links the program to its page. Call once, after the toolkit's
// application exists and before any window is made.
void ConnectPage();
