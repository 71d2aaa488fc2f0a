/*
 * Runs one set of checks on names shared with windows.h, once for each include order, so a macro
 * that changes a name's meaning fails under the order that caused it.
 */
#include <gtest/gtest.h>

#include "WindowsNames.h"

namespace {

TEST(WindowsHeaders, SharedNamesMeanTheSameInEitherOrder) {
  struct Case {
    const char* order;
    TWindowsNames (*names)();
  };
  const Case cases[] = {{"<windows.h> first", WindowsFirst},
                        {"<windows.h> after", WindowsAfter}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    const TWindowsNames n = c.names();
    for (auto [name, mapped] : n.keys) EXPECT_EQ(name, mapped);
    EXPECT_EQ(n.r, 1);
    EXPECT_EQ(n.g, 2);
    EXPECT_EQ(n.b, 3);
    EXPECT_EQ(n.ourR, 1);
    EXPECT_EQ(n.ourG, 2);
    EXPECT_EQ(n.ourB, 3);
    EXPECT_EQ(n.paper, RGBColor(1, 2, 3)) << "TextOut drew no box";
    EXPECT_EQ(n.beyond, clWhite) << "TextOut drew past its box";
    // 64 * 3 = 192 bytes a row is already a multiple of 4, so no padding is added.
    EXPECT_EQ(n.sheetBytes, 54u + 64 * 64 * 3) << "FindResource";
  }
}

}  // namespace
