/*
 * A URL is handed to GIO's default-handler launch, and on failure GIO's own error text is
 * returned.
 */
#include "framework/gtk/opener.h"

#include <gio/gio.h>

namespace fw::gtk {

Result<void> OpenerFacility::open_url(const std::string& url) {
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
    return fail(error->message);
  }
  return success();
}

}  // namespace fw::gtk
