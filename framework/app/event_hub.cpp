/*
 * Keeps the page listeners of named events per window and delivers events by running a script in
 * each matching window. serve checks a page's command arguments and calls listen, unlisten or
 * emit. Listener ids come from one counter shared by all windows, and removal matches the window
 * too, so a page can remove only its own listeners.
 */
#include "framework/app/event_hub.h"

#include <algorithm>

namespace fw::app {
namespace {

// Fails unless args is an object holding a string under key; the error names the key, as in
// "missing or invalid `event`".
Result<std::string> string_arg(const nlohmann::json& args, const char* key) {
  if (args.is_object()) {
    if (auto it = args.find(key); it != args.end() && it->is_string())
      return it->get<std::string>();
  }
  return fail(std::string("missing or invalid `") + key + "`");
}

}  // namespace

std::uint64_t EventHub::listen(const std::string& window_label, std::string event) {
  listeners_.push_back({next_id_, window_label, std::move(event)});
  // Ids start at 1 and rise by one with each listen, so no two listeners of this hub share an id.
  return next_id_++;
}

void EventHub::unlisten(const std::string& window_label, std::uint64_t id) {
  // An id that is unknown, or that belongs to another window, removes nothing.
  std::erase_if(listeners_,
                [&](const Listener& l) { return l.id == id && l.window == window_label; });
}

void EventHub::forget_window(const std::string& window_label) {
  std::erase_if(listeners_, [&](const Listener& l) { return l.window == window_label; });
}

void EventHub::emit(const WindowLookup& windows, const std::string& event,
                    const nlohmann::json& payload, const std::string* target) {
  for (const Listener& listener : listeners_) {
    if (listener.event != event || (target && listener.window != *target))
      continue;
    // A listener whose window is no longer open is skipped but stays registered until
    // forget_window drops it.
    WindowHandle window = windows(listener.window);
    if (!window)
      continue;
    // Each matching listener gets its own dispatch, and the detail carries that listener's id.
    nlohmann::json detail = {{"id", listener.id}, {"event", event}, {"payload", payload}};
    // The detail travels as a JSON string literal, so no page text becomes script.
    nlohmann::json detail_text = detail.dump();
    (void)window->evaluate_script("document.dispatchEvent(new CustomEvent('__fw_event', {detail: " +
                                  detail_text.dump() + "}));");
  }
}

Result<nlohmann::json> EventHub::serve(const WindowLookup& windows, const std::string& window_label,
                                       std::string_view command, const nlohmann::json& args) {
  if (command == "listen") {
    FW_TRY(std::string event, string_arg(args, "event"));
    return nlohmann::json(listen(window_label, std::move(event)));
  }
  if (command == "unlisten") {
    // is_number_unsigned rejects negative and fractional ids as well as strings.
    if (!args.is_object() || !args.contains("id") || !args["id"].is_number_unsigned()) {
      return fail("missing or invalid `id`");
    }
    unlisten(window_label, args["id"].get<std::uint64_t>());
    return nlohmann::json(nullptr);
  }
  if (command == "emit" || command == "emit_to") {
    FW_TRY(std::string event, string_arg(args, "event"));
    nlohmann::json payload =
        args.is_object() && args.contains("payload") ? args["payload"] : nullptr;
    if (command == "emit") {
      emit(windows, event, payload);
    } else {
      // A missing target fails here, before anything is emitted; a target with no listeners
      // delivers nothing.
      FW_TRY(std::string target, string_arg(args, "target"));
      emit(windows, event, payload, &target);
    }
    return nlohmann::json(nullptr);
  }
  return fail("unknown event command");
}

}  // namespace fw::app
