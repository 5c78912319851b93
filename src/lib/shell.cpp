/*
 * Assembles the application builder on a given back end. It adds the single-instance facility,
 * which calls on_second_instance with the deep-link hand-over, then deep links, dialogs and the
 * opener, the set-up hook, the clipboard and update-in-progress state, and the command dispatcher.
 * The builder comes back unbuilt, and the shell test adds its own update services to it before
 * building.
 */
#include "src/lib/shell.h"

#include "native/desktop-clipboard/desktop_clipboard.h"
#include "native/desktop-shell/setup.h"
#include "native/desktop-updates/update_in_progress.h"
#include "src/lib/dispatch_command.h"
#include "src/lib/second_instance.h"

namespace tolvan {
namespace {

// Any failure from the desktop shell set-up is returned unchanged as the hook's result.
fw::Result<void> setup_hook(fw::app::App& app) {
  return setup_desktop_shell(app);
}

}  // namespace

fw::app::Builder shell_builder(std::unique_ptr<fw::app::Backend> backend) {
  fw::app::Builder builder(std::move(backend));
  fw::app::Platform& platform = builder.platform();
  builder.facility(platform.single_instance(on_second_instance, fw::app::DeepLinkIntegration::On))
      .facility(platform.deep_link())
      .facility(platform.dialogs())
      .facility(platform.opener())
      .setup(setup_hook)
      .manage(
          std::make_shared<DesktopClipboard>([&platform] { return platform.system_clipboard(); }))
      .manage(std::make_shared<UpdateInProgress>())
      .invoke_handler(dispatch_command);
  return builder;
}

}  // namespace tolvan
