#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/config.h"
#include "framework/app/context.h"
#include "framework/app/native_window.h"
#include "framework/app/platform.h"
#include "framework/base/result.h"
#include "framework/url/url.h"

namespace fw::app {

// What happens in a window, as its back end reports it to the framework. Event-loop thread only.
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  // A page call of the top frame's document: the transport's envelope text (ipc::parse_envelope).
  // `answer` takes the reply text for the page (ipc::reply_text), on the event-loop thread.
  virtual void page_call(std::string_view envelope, std::function<void(std::string)> answer) = 0;
  // A new document replaced the page.
  virtual void page_replaced() = 0;
  virtual void menu_item_activated(const std::string& id) = 0;
  // The standard Quit item: every window closes.
  virtual void quit_requested() = 0;
  // The window is gone; none of its operations reach the platform any more.
  virtual void closed() = 0;
};

// How a back end builds one web view.
struct WindowOptions {
  // Main world, top frame, document start, in this order, before the page's own scripts: the
  // invoke function, the facilities' page scripts, the window's initialisation script.
  std::vector<std::string> top_frame_scripts;
  // Asked before each navigation of the top frame (not a frame's); false cancels it.
  std::function<bool(const url::Url&)> on_navigation;
  std::shared_ptr<WindowHost> host;
};

// The platform under the framework: one object per process that supplies, besides the facilities
// the application asks for, the event loop and windows with web views, which only the framework
// uses. The framework keeps the rest: the window registry and its label rules, when the loop ends,
// the facility order, the thread discipline, the page bridge's judgement and routing.
class Backend : public Platform {
 public:
  // Creates the event loop on the calling thread, which becomes the event-loop thread. `context`
  // stays alive for the process (embedded pages, the window icon, the package's name).
  virtual Result<void> init_event_loop(const Context& context) = 0;
  // Turns the loop until quit_event_loop is called on it.
  virtual void run_event_loop() = 0;
  virtual void quit_event_loop() = 0;
  // Queues `job` to run on the event-loop thread; any thread, also before the loop first turns.
  // The framework calls it through post_to_main only.
  virtual void queue_on_loop(std::function<void()> job) = 0;

  // Creates and shows a window. Event-loop thread only.
  virtual Result<std::shared_ptr<NativeWindow>> create_window(const WindowConfig& config,
                                                              WindowOptions options) = 0;
};

}  // namespace fw::app
