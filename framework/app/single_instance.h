#pragma once

#include <functional>
#include <string>
#include <vector>

namespace fw::app {

class App;
class WeakApp;

// Runs on the event-loop thread of the running instance, once per later launch, with that
// launch's command line (program path first) and working directory.
using SingleInstanceHandler =
    std::function<void(App& app, std::vector<std::string> args, std::string cwd)>;

// Whether a later launch's command line goes to the deep-link facility before the handler runs.
enum class DeepLinkIntegration { Off, On };

// Hands a later launch to the running application: to its deep-link facility first when
// `deep_link` is On, then to `handler`. What every platform's single-instance facility does with a
// launch it receives, on the event-loop thread; nothing when the application has ended.
void deliver_later_launch(const WeakApp& app, const SingleInstanceHandler& handler,
                          DeepLinkIntegration deep_link, std::vector<std::string> args,
                          std::string cwd);

}  // namespace fw::app
