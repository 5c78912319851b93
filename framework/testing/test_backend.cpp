/*
 * Implements an in-process back end whose event loop is a job queue guarded by a mutex and a
 * condition variable. queue_on_loop appends jobs from any thread. Either run_event_loop blocks on
 * the queue until quit_event_loop is called, or the test drains the queue itself with turn and
 * turn_until on the loop thread. create_window makes headless windows, tracked weakly by label,
 * unless a test window was adopted for that label first. Each facility factory makes a fresh
 * in-memory facility and keeps a non-owning pointer to the latest one so the test can act through
 * it.
 */
#include "framework/testing/test_backend.h"

#include "framework/app/internal/loop_thread.h"
#include "framework/app/main_thread.h"
#include "framework/app/page_host.h"

namespace fw::testing {
namespace {

// A window the test made itself, standing in the registry as the back end's.
class AdoptedWindow final : public app::NativeWindow {
 public:
  // The label is read from the wrapped handle, so `window` must not be null.
  explicit AdoptedWindow(app::WindowHandle window)
      : NativeWindow(window->label()), window_(std::move(window)) {}

  void set_menu(const app::Menu&) override {}

 protected:
  // The test's window answers for itself, also once it is closed.
  bool is_open() const override { return true; }
  Result<url::Url> current_url_on_loop() const override { return window_->current_url(); }
  void evaluate_script_on_loop(const std::string& script) override {
    (void)window_->evaluate_script(script);
  }
  Result<void> unminimize_on_loop() override { return window_->unminimize(); }
  Result<void> show_on_loop() override { return window_->show(); }
  Result<void> set_focus_on_loop() override { return window_->set_focus(); }
  Result<void> minimize_on_loop() override { return window_->minimize(); }
  Result<void> close_on_loop() override { return window_->close(); }

 private:
  app::WindowHandle window_;
};

}  // namespace

TestBackend::TestBackend(std::vector<std::string> command_line)
    : command_line_(std::move(command_line)) {}

TestBackend::~TestBackend() {
  app::loop_thread::detach(this);
}

Result<void> TestBackend::init_event_loop(const app::Context&) {
  return success();
}

void TestBackend::run_event_loop() {
  std::unique_lock lock(mutex_);
  // Only quit_ is cleared, so the loop can run again. quit_asked_ stays set for the test to read.
  quit_ = false;
  while (!quit_) {
    queued_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
    // When woken by a quit with an empty queue, run_one returns false at once, and the loop
    // condition then ends the loop.
    run_one(lock);
  }
}

void TestBackend::quit_event_loop() {
  std::lock_guard lock(mutex_);
  quit_ = true;
  quit_asked_ = true;
  queued_.notify_all();
}

bool TestBackend::quit_asked() const {
  std::lock_guard lock(mutex_);
  return quit_asked_;
}

void TestBackend::queue_on_loop(std::function<void()> job) {
  std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(job));
  queued_.notify_all();
}

bool TestBackend::run_one(std::unique_lock<std::mutex>& lock) {
  if (jobs_.empty())
    return false;
  std::function<void()> job = std::move(jobs_.front());
  jobs_.pop_front();
  // The lock is released while the job runs, so the job can queue further jobs without
  // deadlocking. Taking one job per call keeps first-in, first-out order.
  lock.unlock();
  job();
  lock.lock();
  return true;
}

std::size_t TestBackend::turn() {
  FW_LOOP_THREAD_ONLY();
  std::unique_lock lock(mutex_);
  std::size_t ran = 0;
  // Jobs queued by the jobs being run go to the back and are run in the same call, so turn returns
  // only once the queue is empty. A job that always requeues itself keeps turn from returning.
  while (run_one(lock))
    ++ran;
  return ran;
}

bool TestBackend::turn_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  FW_LOOP_THREAD_ONLY();
  // What `done` looks at may change on other threads too, so it is asked again at short intervals
  // even when no job comes.
  constexpr std::chrono::milliseconds slice{2};
  // With the default ten-second limit, `done` is checked after each drain, and the wait between
  // drains lasts at most 2 ms. After the deadline, one final turn and check happen before false is
  // returned.
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (true) {
    turn();
    if (done())
      return true;
    if (std::chrono::steady_clock::now() >= give_up)
      return false;
    std::unique_lock lock(mutex_);
    queued_.wait_for(lock, slice, [this] { return !jobs_.empty(); });
  }
}

Result<std::shared_ptr<app::NativeWindow>> TestBackend::create_window(
    const app::WindowConfig& config, app::WindowOptions options) {
  FW_LOOP_THREAD_ONLY();
  // extract removes the entry, so an adopted window serves only the first creation with its label.
  // Later creations with that label get headless windows.
  if (auto adopted = adopted_.extract(config.label))
    return std::shared_ptr<app::NativeWindow>(std::make_shared<AdoptedWindow>(adopted.mapped()));
  auto window = std::make_shared<HeadlessWindow>(config.label, std::move(options));
  // Held weakly, so this map does not keep the window alive; window() returns null once it is
  // gone. A later window with the same label replaces the entry.
  windows_[config.label] = window;
  if (!config.url.empty())
    window->navigate(app::window_start_url(config.url));
  return std::shared_ptr<app::NativeWindow>(window);
}

void TestBackend::adopt_window(std::string label, app::WindowHandle window) {
  adopted_[std::move(label)] = std::move(window);
}

std::shared_ptr<HeadlessWindow> TestBackend::window(const std::string& label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.lock();
}

std::unique_ptr<app::ClipboardFacility> TestBackend::system_clipboard() {
  // Every clipboard handle shares the one contents object, so text set through one handle is read
  // through the others and through clipboard().
  return std::make_unique<MemoryClipboard>(clipboard_);
}

std::unique_ptr<app::Facility> TestBackend::dialogs() {
  auto made = std::make_unique<HeldDialogs>();
  // Only the most recently made facility is remembered. The pointer does not own it; the caller
  // does.
  dialogs_ = made.get();
  return made;
}

std::unique_ptr<app::Facility> TestBackend::opener() {
  auto made = std::make_unique<RecordingOpener>();
  opener_ = made.get();
  return made;
}

std::unique_ptr<app::Facility> TestBackend::single_instance(app::SingleInstanceHandler handler,
                                                            app::DeepLinkIntegration deep_link) {
  auto made = std::make_unique<LaunchRelay>(std::move(handler), deep_link);
  single_instance_ = made.get();
  return made;
}

std::unique_ptr<app::Facility> TestBackend::deep_link() {
  auto made = std::make_unique<TestDeepLink>(command_line_);
  deep_link_ = made.get();
  return made;
}

}  // namespace fw::testing
