/*
 * Builds the JavaScript that the main window runs when a page starts: the native information
 * object, the clipboard bridge and, when there is one, a pending sign-in hand-off. Each part runs
 * only in the top frame and only on the locations it names. The text is assembled by concatenating
 * fixed pieces with the configured hosts, origins and the framework's invoke path. The update URL
 * and the bridge are built once and kept in function-local statics. shell_init_script joins the
 * parts with newlines in a fixed order.
 */
#include "native/desktop-shell/init_script.h"

#include <initializer_list>
#include <utility>

#include <nlohmann/json.hpp>

#include "config/endpoints.h"
#include "framework/app/page_host.h"

namespace tolvan {

namespace {

// Concatenates with no separator, so each part must bring its own spacing and quotes.
std::string join(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) {
    text += part;
  }
  return text;
}

enum class LastLine { Ended, Unended };

// The lines, each followed by `line_end` except the last one when it stays unended.
template <std::size_t N>
std::string lines_joined(const std::string (&lines)[N], std::string_view line_end, LastLine last) {
  std::string text;
  // E.g. lines {"a", "b"} with "\n" give "a\nb\n" when Ended and "a\nb" when Unended; an empty
  // array gives an empty string.
  for (std::size_t i = 0; i < N; ++i) {
    text += lines[i];
    if (i + 1 < N || last == LastLine::Ended) {
      text += line_end;
    }
  }
  return text;
}

// The object is frozen and defined as neither writable nor configurable, so page script cannot
// replace it or its methods. write sends its argument as `{ payload }`, the key under which the
// clipboard_write reader looks for it.
std::string build_clipboard_bridge_script() {
  const std::string_view invoke = fw::app::invoke_path;
  const std::string lines[] = {
      join({"if (window.top === window && location.origin === \"", console_origin, "\") {"}),
      "  Object.defineProperty(window, \"__TOLVAN_SUPPORT_CLIPBOARD__\", {",
      "    value: Object.freeze({",
      "      version: 1,",
      join({"      read: () => ", invoke, "(\"clipboard_read\"),"}),
      join({"      write: (payload) => ", invoke, "(\"clipboard_write\", { payload }),"}),
      "    }),",
      "    writable: false,",
      "    configurable: false,",
      "  });",
      "}",
  };
  // Ended with CR LF, so the bridge text ends in CR LF before shell_init_script adds "\n" and the
  // sign-in guard.
  return lines_joined(lines, "\r\n", LastLine::Ended);
}

}  // namespace

const std::string& check_for_updates_url() {
  // Built on the first call and reused after that; route_navigation compares a navigation's whole
  // href with this exact text.
  static const std::string url = join({console_origin, "/__native/check-for-updates"});
  return url;
}

std::string NativeInfo::to_json() const {
  // The object keeps its members sorted by key, whatever the order of insertion.
  nlohmann::json object = nlohmann::json::object();
  object["version"] = version;
  object["checkUrl"] = check_url;
  // A missing scheme becomes JSON null, so the page always sees an `authScheme` key.
  object["authScheme"] = auth_scheme ? nlohmann::json(*auth_scheme) : nlohmann::json(nullptr);
  // Indent -1 gives compact output, and error_handler_t::replace writes invalid UTF-8 as U+FFFD
  // instead of throwing.
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

NativeInfo make_native_info(std::optional<std::string> auth_scheme) {
  // The order follows the struct's members: auth_scheme, check_url, version.
  return NativeInfo{std::move(auth_scheme), check_for_updates_url(), std::string(build_version)};
}

std::string native_info_script(const NativeInfo& info) {
  // The empty first line and the unended last line make the text start with "\n" and end with four
  // spaces. `endsWith('.domain')` matches subdomains of the service domain but not the domain
  // itself.
  const std::string lines[] = {
      "",
      join({"        if (window.top === window && (location.hostname === '", console_host,
            "' || location.hostname.endsWith('.", service_domain, "') || (location.protocol === '",
            fw::app::local_scheme, ":' && location.hostname === '", fw::app::local_host, "'))) {"}),
      join({"            window.__TOLVAN_SUPPORT_NATIVE__ = Object.freeze(", info.to_json(), ");"}),
      "        }",
      "    ",
  };
  return lines_joined(lines, "\n", LastLine::Unended);
}

const std::string& clipboard_bridge_script() {
  static const std::string script = build_clipboard_bridge_script();
  return script;
}

std::string pending_auth_script(const NativeAuthPayload& payload) {
  // The flag is set before the value is handed over, so a reload in the same tab does not hand the
  // sign-in result over again. If sessionStorage throws, the catch swallows it and nothing is
  // handed over.
  return join(
      {"try { if (!sessionStorage.getItem('ts_cold_auth')) { "
       "sessionStorage.setItem('ts_cold_auth', '1'); "
       "window.__TOLVAN_SUPPORT_PENDING_AUTH__ = ",
       payload.to_json(), "; } } catch (_) {}"});
}

std::string sign_in_guard_script(std::string_view pending_auth_script) {
  // Unlike the native information test, this one matches the service domain itself as well as its
  // subdomains.
  return join({"if (window.top === window && (location.hostname === '", service_domain,
               "' || location.hostname.endsWith('.", service_domain, "'))) { ", pending_auth_script,
               " }"});
}

std::string shell_init_script(std::string_view native_info_script,
                              std::optional<std::string_view> pending_auth_script) {
  std::string script = join({native_info_script, "\n", clipboard_bridge_script()});
  if (pending_auth_script) {
    script += "\n";
    script += sign_in_guard_script(*pending_auth_script);
  }
  return script;
}

}  // namespace tolvan
