/*
 * Checks installer_kind. A format such as "exe" or "Nsis-2_x.86" is returned unchanged. An empty
 * format, or one holding '/', ':', a space or non-ASCII bytes, falls back to the URL's ending. The
 * known endings are ".exe", ".dmg", ".deb", ".rpm" and ".AppImage"; anything else gives "bin".
 */
#include <gtest/gtest.h>

#include "native/release-update/installer_download.h"

namespace tolvan {
namespace {

TEST(InstallerKind, FromAPlainFormatElseFromTheUrlEnding) {
  struct Case {
    std::string_view url;
    std::string_view format;
    std::string_view kind;
  };
  // The ending must include the dot and match case exactly. "setup.EXE", "a.appimage", "aexe" and
  // a bare "exe" all give "bin".
  const Case cases[] = {
      {"https://h/setup.exe", "", "exe"},
      {"https://h/setup.EXE", "", "bin"},
      {"https://h/a.dmg", "", "dmg"},
      {"https://h/a.deb", "", "deb"},
      {"https://h/a.rpm", "", "rpm"},
      {"https://h/a.AppImage", "", "AppImage"},
      {"https://h/a.appimage", "", "bin"},
      {"https://h/aAppImage", "", "bin"},
      {"https://h/aexe", "", "bin"},
      {"https://h/a.zip", "", "bin"},
      {".exe", "", "exe"},
      {"exe", "", "bin"},
      {".AppImage", "", "AppImage"},
      {"AppImage", "", "bin"},
      {"", "", "bin"},
      {"https://h/a.deb", "exe", "exe"},
      {"https://h/a.deb", "Nsis-2_x.86", "Nsis-2_x.86"},
      {"https://h/a.deb", "../x", "deb"},
      {"https://h/a.deb", "c:x", "deb"},
      {"https://h/a.deb", "a b", "deb"},
      {"https://h/a.deb", "\xC3\xA9", "deb"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(installer_kind(c.url, c.format), c.kind) << c.url << " / " << c.format;
  }
}

}  // namespace
}  // namespace tolvan
