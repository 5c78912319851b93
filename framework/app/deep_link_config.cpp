/*
 * Validates the deep-link plugin's configuration value and turns its desktop scheme list into
 * lower-case strings, keeping their order. deep_link_schemes checks each entry with is_url_scheme
 * before lowering it with an ASCII-only mapping. The first entry that fails stops the whole list
 * with an error naming that entry's JSON text.
 */
#include "framework/app/deep_link_config.h"

namespace fw::app {
namespace {

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool is_url_scheme(std::string_view text) {
  // An empty string, or one that starts with a digit, "+", "-" or ".", is rejected: "git+ssh"
  // passes, "1ab" does not.
  if (text.empty() || !is_ascii_letter(text.front()))
    return false;
  for (char c : text) {
    if (!is_ascii_letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') {
      return false;
    }
  }
  return true;
}

Result<std::vector<std::string>> deep_link_schemes(const nlohmann::json& plugin_config) {
  std::vector<std::string> schemes;
  if (plugin_config.is_null())
    return schemes;
  if (!plugin_config.is_object())
    return fail("deep-link configuration: expected a map");
  const auto desktop = plugin_config.find("desktop");
  if (desktop == plugin_config.end())
    return schemes;
  if (!desktop->is_object())
    return fail("deep-link configuration: `desktop` must be a map");
  const auto list = desktop->find("schemes");
  if (list == desktop->end())
    return schemes;
  if (!list->is_array())
    return fail("deep-link configuration: `schemes` must be a list");
  for (const auto& entry : *list) {
    // get_ref is reached only after is_string holds, because || short-circuits; a number entry
    // such as 5 fails with "`5` is not a URL scheme".
    if (!entry.is_string() || !is_url_scheme(entry.get_ref<const std::string&>())) {
      return fail("deep-link configuration: `" + entry.dump() + "` is not a URL scheme");
    }
    std::string scheme = entry.get<std::string>();
    // Entries are ASCII-only after the check, so lowering byte by byte is enough: "HTTPS" becomes
    // "https".
    for (char& c : scheme)
      c = ascii_lower(c);
    schemes.push_back(std::move(scheme));
  }
  return schemes;
}

}  // namespace fw::app
