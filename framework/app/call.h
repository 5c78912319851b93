#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/acl/resolved_entry.h"
#include "framework/app/app.h"
#include "framework/app/window.h"
#include "framework/base/result.h"
#include "framework/ipc/call.h"

namespace fw::app {

struct Message {
  std::string command;
  ipc::Body body;
  WindowHandle window;  // the calling web-view window
  App app;              // for managed state
};

// A page call as the framework hands it to the program's command handler, after the access
// check.
struct Call {
  Message message;
  ipc::Reply reply;
  std::vector<acl::ResolvedEntry> matched;
};

// The framework's lookup of a named argument. Fails with
// "command <cmd> missing required key <key>" or, for a bytes body,
// "command <cmd> expected a value for key <key> but the IPC call used a bytes payload".
Result<const nlohmann::json*> argument(const Message& message, std::string_view key);

}  // namespace fw::app
