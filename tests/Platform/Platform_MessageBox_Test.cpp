// Which texts the system box is trusted with, by video driver: on X11 none
// (its core fonts drew the game's character question "Yes...[Dov]" with
// parentheses for the brackets), so every dialog there takes the runner's
// own box and looks the same on every run; on Wayland every text.
#include <gtest/gtest.h>

#include <cstdint>

#include "Platform/Platform_MessageBox.h"

TEST(PlatformSystemBox, DrawsTextAsWrittenOnlyUnderWayland) {
  const struct {
    const char* driver;
    uint32_t last;
  } cases[] = {{"x11", 0}, {"X11", 0}, {nullptr, 0}, {"offscreen", 0}, {"wayland", UINT32_MAX}, {"Wayland", UINT32_MAX}};
  for (const auto& c : cases)
    EXPECT_EQ(Platform_SystemBoxLastCharacterFor(c.driver), c.last) << (c.driver ? c.driver : "no driver");
}
