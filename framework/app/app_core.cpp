/*
 * Holds the application's shared state and does its work on the event-loop thread. build starts
 * the loop, the assets and the facilities in order, then queues the set-up hook; run turns the
 * loop until the last window closes and then exits the process. Each created window gets a Host
 * that reports back through a weak pointer, so reports arriving after the core is gone are dropped
 * or rejected. Page calls go from Host::page_call through envelope parsing to route_page_call,
 * which checks the access policy and sends event commands to the hub, other dotted commands to a
 * not-found error, and the rest to the program's invoke handler.
 */
#include "framework/app/internal/app_core.h"

#include <algorithm>

#include "framework/app/fatal.h"
#include "framework/app/internal/loop_thread.h"
#include "framework/app/main_thread.h"
#include "framework/app/page_host.h"
#include "framework/ipc/page_scripts.h"

namespace fw::app {
namespace {

constexpr std::string_view event_module_prefix = "event.";

// Wraps text in double quotes and puts a backslash before each quote and backslash; for example
// a"b becomes "a\"b".
std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\')
      out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace

// One window's reports, for as long as the application is there.
class AppCore::Host final : public WindowHost {
 public:
  Host(std::weak_ptr<AppCore> core, std::string label)
      : core_(std::move(core)), label_(std::move(label)) {}

  void page_call(std::string_view envelope, std::function<void(std::string)> answer) override {
    ipc::Reply reply([answer = std::move(answer)](bool ok, std::string payload) mutable {
      // Handlers answer from any thread, once; the transport takes the answer on the loop's, and
      // releases it there too.
      post_to_main(
          [answer = std::move(answer), text = ipc::reply_text(ok, payload)] { answer(text); });
    });
    // A call that arrives after the core is destroyed is rejected rather than dropped, so the page
    // still gets an answer.
    auto core = core_.lock();
    if (!core)
      return reply.reject("the application has ended");
    auto call = ipc::parse_envelope(envelope);
    if (!call)
      return reply.reject(call.error());
    // The origin pairs whether the page is local with a pointer to its URL inside `call`, which
    // stays alive until route_page_call returns.
    const ipc::PageOrigin page{is_local_page(call->page_url), &call->page_url};
    core->route_page_call(label_, page, std::move(call->request), std::move(reply));
  }

  void page_replaced() override {
    if (auto core = core_.lock())
      core->events().forget_window(label_);
  }

  void menu_item_activated(const std::string& id) override {
    if (auto core = core_.lock())
      core->menu_item_activated(id);
  }

  void quit_requested() override {
    if (auto core = core_.lock()) {
      // Close results are discarded; the loop ends through window_closed once the last window
      // reports closed.
      for (const WindowHandle& window : core->windows())
        (void)window->close();
    }
  }

  void closed() override {
    if (auto core = core_.lock())
      core->window_closed(label_);
  }

 private:
  std::weak_ptr<AppCore> core_;
  std::string label_;
};

// By default the set-up hook does nothing and the invoke handler claims no command, so every call
// to the program's own commands is answered with not found.
AppCore::AppCore(std::unique_ptr<Backend> backend)
    : backend_(std::move(backend)),
      setup_([](App&) { return success(); }),
      invoke_handler_([](Call) { return false; }) {}

void AppCore::add_facility(std::unique_ptr<Facility> facility) {
  // A facility with the same name as an earlier one erases it, and the new one goes to the end, so
  // it starts after all the others.
  std::erase_if(facilities_, [&](const auto& f) { return f->name() == facility->name(); });
  facilities_.push_back(std::move(facility));
}

void AppCore::add_state(std::type_index type, std::shared_ptr<void> state) {
  // emplace keeps an existing entry, so a second state of the same type is ignored and the first
  // stays.
  states_.emplace(type, std::move(state));
}

Result<void> AppCore::build(Context context) {
  context_ = std::move(context);
  if (auto loop = backend_->init_event_loop(context_); !loop) {
    return fail("EventLoopCreation(" + debug_quoted(loop.error()) + ")");
  }
  loop_thread::attach(*backend_);
  if (context_.assets)
    context_.assets->setup();
  App app = handle();
  for (auto& facility : facilities_) {
    // Facilities start in order, and the first failure stops the build, so later facilities are
    // never initialised.
    if (auto started = facility->initialize(app); !started) {
      return fail("PluginInitialization(" + debug_quoted(facility->name()) + ", " +
                  debug_quoted(started.error()) + ")");
    }
  }
  // The set-up hook runs exactly once, when the loop first turns.
  post_to_main([core = weak_from_this(), hook = std::move(setup_)]() mutable {
    // The job holds the core only weakly, so a core destroyed before the loop turns skips set-up.
    auto alive = core.lock();
    if (!alive)
      return;
    App app = alive->handle();
    if (auto done = hook(app); !done)
      fatal_error("failed to set up the application: " + done.error());
  });
  return success();
}

void AppCore::run() {
  FW_LOOP_THREAD_ONLY();
  backend_->run_event_loop();
  loop_thread::detach(backend_.get());
  // The last window has closed: end at once, without waiting for running tasks.
  exit_now(0);
}

Facility* AppCore::find_facility(bool (*match)(Facility*)) const {
  for (const auto& facility : facilities_) {
    if (match(facility.get()))
      return facility.get();
  }
  return nullptr;
}

std::shared_ptr<void> AppCore::find_state(std::type_index type) const {
  auto it = states_.find(type);
  // A missing type gives an empty pointer, which App::state turns into a null shared_ptr<T>.
  return it == states_.end() ? nullptr : it->second;
}

WindowHandle AppCore::window(std::string_view label) const {
  FW_LOOP_THREAD_ONLY();
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

std::vector<WindowHandle> AppCore::windows() const {
  FW_LOOP_THREAD_ONLY();
  std::vector<WindowHandle> open;
  for (const auto& [label, window] : windows_)
    open.push_back(window);
  return open;
}

std::vector<std::string> AppCore::top_frame_scripts(std::string init_script) const {
  // The invoke script always comes first, then each facility's non-empty page script in facility
  // order, then the window's own script if one was given.
  std::vector<std::string> scripts{std::string(ipc::invoke_script())};
  for (const auto& facility : facilities_) {
    if (std::string_view script = facility->page_script(); !script.empty())
      scripts.emplace_back(script);
  }
  if (!init_script.empty())
    scripts.push_back(std::move(init_script));
  return scripts;
}

Result<WindowHandle> AppCore::create_window(const WindowConfig& config, std::string init_script,
                                            std::function<bool(const url::Url&)> on_navigation) {
  FW_LOOP_THREAD_ONLY();
  // Labels are unique: a second window with a taken label fails before any native window is made.
  if (windows_.contains(config.label))
    return fail("a window labelled `" + config.label + "` already exists");
  WindowOptions options{top_frame_scripts(std::move(init_script)), std::move(on_navigation),
                        std::make_shared<Host>(weak_from_this(), config.label)};
  FW_TRY(std::shared_ptr<NativeWindow> window, backend_->create_window(config, std::move(options)));
  // A new window is given the current application menu, so every window shows the same one.
  if (menu_)
    window->set_menu(*menu_);
  // The window is registered only after the back end succeeded, so on failure the map is
  // unchanged.
  windows_.emplace(config.label, window);
  return WindowHandle(window);
}

void AppCore::window_closed(const std::string& label) {
  FW_LOOP_THREAD_ONLY();
  windows_.erase(label);
  events_.forget_window(label);
  // Closing the last window stops the loop, which lets run go on to exit the process.
  if (windows_.empty())
    backend_->quit_event_loop();
}

Result<std::optional<Menu>> AppCore::set_menu(Menu menu) {
  FW_LOOP_THREAD_ONLY();
  // Open windows get the new menu here; windows created later pick it up in create_window.
  for (const auto& [label, window] : windows_)
    window->set_menu(menu);
  std::optional<Menu> previous = std::move(menu_);
  menu_ = std::move(menu);
  // Empty when no menu had been set yet.
  return previous;
}

void AppCore::on_menu_event(MenuHandler handler) {
  FW_LOOP_THREAD_ONLY();
  menu_handler_ = std::move(handler);
}

void AppCore::menu_item_activated(const std::string& id) {
  FW_LOOP_THREAD_ONLY();
  // Without a handler, activations are ignored.
  if (!menu_handler_)
    return;
  App app = handle();
  menu_handler_(app, MenuEvent{id});
}

EventHub& AppCore::events() {
  FW_LOOP_THREAD_ONLY();
  return events_;
}

void AppCore::route_page_call(const std::string& label, const ipc::PageOrigin& page,
                              ipc::Request request, ipc::Reply reply) {
  FW_LOOP_THREAD_ONLY();
  WindowHandle caller = window(label);
  // A call from a window already removed from the map is rejected.
  if (!caller)
    return reply.reject("the window is closed");
  // Without an access policy every command is refused, as is any command the policy answers with
  // nullopt; the matched entries travel on in the Call.
  auto matched = context_.access ? context_.access(request.command, label, page) : std::nullopt;
  if (!matched)
    return reply.reject(ipc::not_allowed_error(request.command));
  // Event commands reach the hub with the "event." prefix stripped; a bytes body is passed as null
  // JSON, and the lambda resolves target labels to windows.
  if (request.command.starts_with(event_module_prefix)) {
    const auto* args = std::get_if<nlohmann::json>(&request.body);
    auto result =
        events_.serve([this](std::string_view target) { return window(target); }, label,
                      std::string_view(request.command).substr(event_module_prefix.size()),
                      args ? *args : nlohmann::json());
    if (result) {
      reply.resolve(result->dump());
    } else {
      reply.reject(result.error());
    }
    return;
  }
  // Only undotted commands reach the program's handler.
  if (request.command.find('.') != std::string::npos) {
    // A framework module command this framework does not serve.
    return reply.reject(ipc::not_found_error(request.command));
  }
  Call call{Message{std::move(request.command), std::move(request.body), caller, handle()}, reply,
            std::move(*matched)};
  // The command is copied before the call is moved into the handler, because the not-found error
  // still needs it.
  const std::string command = call.message.command;
  if (!invoke_handler_(std::move(call)))
    reply.reject(ipc::not_found_error(command));
}

}  // namespace fw::app
