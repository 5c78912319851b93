#include "framework/app/main_thread.h"

#include <glib.h>

#include <atomic>
#include <thread>

#include "framework/gtk/loop_thread.h"

namespace fw::gtk {
namespace {
std::atomic<std::thread::id> loop_thread;
}  // namespace

void mark_loop_thread() { loop_thread.store(std::this_thread::get_id()); }

}  // namespace fw::gtk

namespace fw::app {

// Always queued on the default main context, so the job runs on the event-loop thread even when
// the loop is not turning yet. The process ends with the event loop, so a job posted here always
// finds it.
bool post_to_main(std::function<void()> job) {
  using Job = std::function<void()>;
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<Job*>(data))();
        return G_SOURCE_REMOVE;
      },
      new Job(std::move(job)), [](gpointer data) { delete static_cast<Job*>(data); });
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
  return true;
}

bool on_main_thread() {
  return g_main_context_is_owner(g_main_context_default()) ||
         gtk::loop_thread.load() == std::this_thread::get_id();
}

}  // namespace fw::app
