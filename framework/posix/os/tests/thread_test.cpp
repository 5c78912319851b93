/*
 * Tests Thread::start: the thread must see its given name in /proc and a stack of exactly the
 * requested size. A moved Thread must still join when destroyed, and a stack the system cannot
 * give must fail with the system's code before the body runs.
 */
#include "framework/os/thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <string>

namespace fw::os {
namespace {

struct Seen {
  std::string name;
  std::size_t stack_size = 0;
};

Seen what_the_thread_sees() {
  Seen seen;
  std::ifstream("/proc/thread-self/comm") >> seen.name;
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &seen.stack_size);
    pthread_attr_destroy(&attributes);
  }
  return seen;
}

TEST(Thread, RunsWithItsNameAndExactlyItsStackSize) {
  constexpr std::size_t kStack = 8 * 1024 * 1024;
  Seen seen;
  auto thread = Thread::start("app-context", kStack, [&] { seen = what_the_thread_sees(); });
  ASSERT_TRUE(thread.ok()) << error_text(thread.error().code);
  thread->join();
  EXPECT_FALSE(thread->joinable());
  EXPECT_EQ(seen.name, "app-context");
  EXPECT_EQ(seen.stack_size, kStack);
}

TEST(Thread, IsJoinedWhenItsOwnerGoes) {
  std::atomic<bool> ran{false};
  {
    auto thread = Thread::start("joined", 0, [&] { ran = true; });
    ASSERT_TRUE(thread.ok());
    // moved is destroyed first and joins the thread; the emptied original then has nothing left to
    // join.
    Thread moved = std::move(*thread);
    EXPECT_TRUE(moved.joinable());
  }
  EXPECT_TRUE(ran);
}

TEST(Thread, AStackTheSystemCannotGiveIsTheSystemsError) {
  bool ran = false;
  // pthread_attr_setstacksize accepts this size, so the expected failure comes from
  // pthread_create.
  auto thread = Thread::start("too-big", SIZE_MAX / 2, [&] { ran = true; });
  ASSERT_FALSE(thread.ok());
  EXPECT_EQ(error_text(thread.error().code), "Resource temporarily unavailable (os error 11)");
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace fw::os
