#include "config/app_context.h"

#include <string>

#include <gtest/gtest.h>

#include "config/version.h"
#include "dist/launch_assets.h"
#include "framework/semver/semver.h"
#include "native/desktop-shell/init_script.h"
#include "native/release-update/build_target.h"

namespace tolvan {
namespace {

// One version throughout: the configured one, the package information's, the one the pages see
// and the one the update check compares against.
TEST(AppContext, HasOneVersionEverywhere) {
  const AppContext context = create_app_context(embedded_assets());
  const std::string version(build_version);
  EXPECT_EQ(context.config.version, version);
  EXPECT_EQ(fw::semver::Version::parse(version), context.package_info.version);
  EXPECT_EQ(installed_version, version);
  EXPECT_EQ(make_native_info(std::nullopt).version, version);
}

}  // namespace
}  // namespace tolvan
