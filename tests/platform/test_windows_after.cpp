// <windows.h> after every header of ours, so that its macros meet our
// names where code uses them.
// clang-format off
#include "engine/Udiamonds.h"
#include "platform/Application.h"
#include "platform/Bmp.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/Keys.h"
#include "platform/Menus.h"
#include "platform/Pixels.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/StartupReport.h"
#include "platform/Text.h"
#include "platform/Timer.h"
#include "platform/Types.h"
#include "platform/URLLabel.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/Keys.h"
#include "platform/qt/Pixels.h"
#include "platform/qt/Resources.h"
#include "platform/qt/WaylandMaximise.h"
#include "platform/qt/Widgets.h"
#include "platform/qt/X11Frame.h"
#include "ui/UFormMain.h"
#include "ui/UnitFormAbout.h"

#include <windows.h>

#include "UseWindowsNames.h"
// clang-format on

TWindowsNames WindowsAfter() { return UseWindowsNames(); }
