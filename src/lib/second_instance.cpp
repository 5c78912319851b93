/*
 * Brings the running instance's main window forward when another launch reaches it; its arguments
 * are ignored.
 */
#include "src/lib/second_instance.h"

namespace tolvan {

void on_second_instance(fw::app::App& app, std::vector<std::string> /*args*/, std::string /*cwd*/) {
  auto window = app.get_webview_window("main");
  // With no window labelled main there is nothing to bring forward.
  if (!window)
    return;
  (void)window->unminimize();
  (void)window->set_focus();
}

}  // namespace tolvan
