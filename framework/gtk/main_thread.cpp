#include "framework/app/main_thread.h"

#include <glib.h>

namespace fw::app {

// The process ends with the event loop, so a job posted here always finds it.
bool post_to_main(std::function<void()> job) {
  using Job = std::function<void()>;
  g_main_context_invoke_full(
      g_main_context_default(), G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Job*>(data))();
        return G_SOURCE_REMOVE;
      },
      new Job(std::move(job)), [](gpointer data) { delete static_cast<Job*>(data); });
  return true;
}

bool on_main_thread() {
  return g_main_context_is_owner(g_main_context_default());
}

}  // namespace fw::app
