#pragma once

#include <string_view>

namespace fw::gtk {

// The isolated script world that holds the transport. Pages cannot see its globals, and it is
// injected into the top frame only.
inline constexpr const char* bridge_world = "fw-bridge";
// The native message handler, registered in that world only.
inline constexpr const char* bridge_handler = "fwBridge";
// Hears, in that world, each navigation the top frame's document is about to start.
inline constexpr const char* navigation_handler = "fwNavigation";

// Main world, every frame, document start: the engine's navigation interface, which the bridge
// world uses to see the top frame's navigations coming, stays out of the pages' sight.
std::string_view hide_navigation_script();

// The bridge world, top frame, document start: relays the invoke function's requests to the
// native handler in an envelope with the document's own address, and hands the answers back;
// announces the top frame's own navigations to the navigation handler.
std::string_view bridge_world_script();

}  // namespace fw::gtk
