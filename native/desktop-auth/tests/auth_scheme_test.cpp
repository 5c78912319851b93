/*
 * Tests configured_auth_scheme against plugin configurations built from JSON text, one
 * parameterised instance per case, each named after its case. The cases walk every step of the
 * lookup: the plugin key, whether the plugin value is an object, the desktop member, the schemes
 * member and the type of its first element.
 */
#include "native/desktop-auth/auth_scheme.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

struct SchemeCase {
  const char* name;
  const char* plugin_key;    // nullptr: no plugin configuration at all
  const char* plugin_value;  // JSON text
  std::optional<std::string> expected;
};

// Only the first element's type matters. Later non-strings are ignored, an empty string is still
// returned as a scheme, and the plugin key is matched case-sensitively.
const SchemeCase scheme_cases[] = {
    {"configured", "deep-link", R"({"desktop":{"schemes":["tolvansupport"]}})", "tolvansupport"},
    {"first_of_several", "deep-link", R"({"desktop":{"schemes":["first","second"]}})", "first"},
    {"later_elements_unread", "deep-link", R"({"desktop":{"schemes":["first",3,null]}})", "first"},
    {"empty_string_is_a_string", "deep-link", R"({"desktop":{"schemes":[""]}})", ""},
    {"no_plugins", nullptr, "", std::nullopt},
    {"other_plugin_only", "opener", R"({"desktop":{"schemes":["tolvansupport"]}})", std::nullopt},
    {"key_compared_exactly", "Deep-Link", R"({"desktop":{"schemes":["tolvansupport"]}})",
     std::nullopt},
    {"plugin_value_not_object", "deep-link", R"(["tolvansupport"])", std::nullopt},
    {"no_desktop", "deep-link", R"({"mobile":{"schemes":["tolvansupport"]}})", std::nullopt},
    {"desktop_is_array", "deep-link", R"({"desktop":[{"schemes":["tolvansupport"]}]})",
     std::nullopt},
    {"desktop_is_string", "deep-link", R"({"desktop":"tolvansupport"})", std::nullopt},
    {"no_schemes", "deep-link", R"({"desktop":{"scheme":["tolvansupport"]}})", std::nullopt},
    {"schemes_is_string", "deep-link", R"({"desktop":{"schemes":"tolvansupport"}})", std::nullopt},
    {"schemes_is_object", "deep-link", R"({"desktop":{"schemes":{"0":"tolvansupport"}}})",
     std::nullopt},
    {"schemes_empty", "deep-link", R"({"desktop":{"schemes":[]}})", std::nullopt},
    {"first_is_number", "deep-link", R"({"desktop":{"schemes":[1,"tolvansupport"]}})",
     std::nullopt},
    {"first_is_null", "deep-link", R"({"desktop":{"schemes":[null,"tolvansupport"]}})",
     std::nullopt},
    {"first_is_array", "deep-link", R"({"desktop":{"schemes":[["tolvansupport"]]}})", std::nullopt},
};

class ConfiguredAuthScheme : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(ConfiguredAuthScheme, ReadsFirstDesktopScheme) {
  const SchemeCase& c = GetParam();
  fw::app::Config config;
  if (c.plugin_key != nullptr) {
    // nlohmann::json::parse throws on bad text, so every plugin_value with a key must be valid
    // JSON; the no-plugins case leaves its empty text unread.
    config.plugins.emplace(c.plugin_key, nlohmann::json::parse(c.plugin_value));
  }
  EXPECT_EQ(configured_auth_scheme(config), c.expected);
}

// The name generator uses each case's name, so those names must be unique and made of characters
// valid in test names.
INSTANTIATE_TEST_SUITE_P(Configurations, ConfiguredAuthScheme, ::testing::ValuesIn(scheme_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvan
