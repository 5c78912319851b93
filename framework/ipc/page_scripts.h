#pragma once

#include <string_view>

namespace fw::ipc {

// Main world, top frame, document start: defines window.__FW__, whose one member `invoke` hands
// each call to the back end's transport as a CustomEvent '__fw_request' on the document, carrying
// the call as a JSON string, and takes the answer from a CustomEvent '__fw_response'.
std::string_view invoke_script();

}  // namespace fw::ipc
