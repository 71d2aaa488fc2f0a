// Keeps Mesa's GL driver loaded until the process ends, for the sanitizer
// build's leak check.
//
// Qt's Wayland plugin sets up EGL, which loads one of Mesa's drivers
// (swrast_dri.so under a headless compositor); when the application object
// goes, EGL unloads it again. A block the driver still holds then looks
// leaked, and with the driver gone its frames name no module that a
// suppression could match. Pinned, the driver stays, and lsan.supp names
// it. Call it while the application object still exists; it does nothing
// where no driver was loaded.
#pragma once

#include <dlfcn.h>
#include <link.h>

#include <string_view>

inline void PinGlDriver() {
  dl_iterate_phdr(
      [](dl_phdr_info* Info, size_t, void*) {
        if (std::string_view(Info->dlpi_name).ends_with("_dri.so"))
          dlopen(Info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}
