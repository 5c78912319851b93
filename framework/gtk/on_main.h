#pragma once

#include <future>
#include <type_traits>

#include "framework/app/main_thread.h"
#include "framework/base/result.h"

namespace fw::gtk {

// Runs `job` on the event-loop thread and gives its result; from that thread it runs at once.
template <class F>
auto on_main(F job) -> std::invoke_result_t<F> {
  if (app::on_main_thread())
    return job();
  using R = std::invoke_result_t<F>;
  auto promise = std::make_shared<std::promise<R>>();
  auto answer = promise->get_future();
  app::post_to_main([promise, job = std::move(job)]() mutable { promise->set_value(job()); });
  return answer.get();
}

}  // namespace fw::gtk
