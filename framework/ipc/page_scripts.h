#pragma once

#include <string_view>

namespace fw::ipc {

// The isolated script world that holds the transport. Pages cannot see its globals, and it is
// injected into the top frame only.
inline constexpr const char* bridge_world = "fw-bridge";
// The native message handler, registered in that world only.
inline constexpr const char* bridge_handler = "fwBridge";

// Main world, top frame, document start: defines window.__FW__ (invoke, listen, unlisten, emit,
// emit_to), which talks to the isolated world through CustomEvents carrying JSON strings.
std::string_view invoke_script();

// The bridge world, top frame, document start: relays requests to the native handler together with
// the document's own address, and hands the answers back.
std::string_view bridge_world_script();

}  // namespace fw::ipc
