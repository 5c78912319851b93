#pragma once

#include <string_view>

namespace fw::ipc {

// The page scripts of the facilities that come with the framework. Each runs in the top frame
// after the invoke function is defined and talks to its facility only through page commands, so
// the access policy decides what a page's call does.

// alert and confirm become calls of the dialog facility's message command. Both return at once:
// alert with nothing, confirm with false, so a refused or unanswered question never reads as yes.
std::string_view dialog_page_script();

// A click on an http, https, mailto or tel link that would open a new window (target _blank, or
// Ctrl or Shift held) is cancelled and handed to the opener facility's open-URL command instead.
std::string_view opener_page_script();

}  // namespace fw::ipc
