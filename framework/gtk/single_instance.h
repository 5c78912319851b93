#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "framework/app/app.h"
#include "framework/app/facility.h"
#include "framework/app/instance_lock.h"

namespace fw::gtk {

class LaunchListener;

// Whether a later launch's command line goes to the deep-link facility before the handler runs.
enum class DeepLinkIntegration { Off, On };

// One running instance of the application per user. The first process claims a lock named after
// the application identifier and listens for later launches; a later process hands its command
// line and working directory over, waits until the running instance has handled them and ends
// with exit code 0 while it initializes, before any facility added after this one starts. When
// the lock is held but nobody answers, the later process goes on as an instance of its own.
class SingleInstance final : public app::Facility, public app::InstanceLock {
 public:
  // Runs on the event-loop thread of the running instance, once per later launch, with that
  // launch's command line (program path first) and working directory.
  using Handler = std::function<void(app::App&, std::vector<std::string> args, std::string cwd)>;

  explicit SingleInstance(Handler handler,
                          DeepLinkIntegration deep_link = DeepLinkIntegration::Off);
  ~SingleInstance() override;

  std::string_view name() const override { return "single-instance"; }
  Result<void> initialize(app::App& app) override;

  // True while this process is the running instance that later launches reach.
  bool is_primary() const;

  void give_up() override;

 private:
  Handler handler_;
  DeepLinkIntegration deep_link_;
  mutable std::mutex mutex_;  // guards listener_, which give_up() may clear from any thread
  std::unique_ptr<LaunchListener> listener_;
};

}  // namespace fw::gtk
