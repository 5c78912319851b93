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
#include "framework/app/single_instance.h"

namespace fw::posix {

class LaunchListener;

// One running instance of the application per user. The first process claims a lock named after
// the application identifier and listens for later launches; a later process hands its command
// line and working directory over, waits until the running instance has handled them and ends
// with exit code 0 while it initializes, before any facility added after this one starts. When
// the lock is held but nobody answers, the later process goes on as an instance of its own.
class SingleInstance final : public app::Facility, public app::InstanceLock {
 public:
  using Handler = app::SingleInstanceHandler;

  explicit SingleInstance(Handler handler,
                          app::DeepLinkIntegration deep_link = app::DeepLinkIntegration::Off);
  ~SingleInstance() override;

  std::string_view name() const override { return "single-instance"; }
  Result<void> initialize(app::App& app) override;

  // True while this process is the running instance that later launches reach.
  bool is_primary() const;

  void give_up() override;

 private:
  Handler handler_;
  app::DeepLinkIntegration deep_link_;
  mutable std::mutex mutex_;  // guards listener_, which give_up() may clear from any thread
  std::unique_ptr<LaunchListener> listener_;
};

}  // namespace fw::posix
