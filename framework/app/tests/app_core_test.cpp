// The rules the framework keeps above every back end, run on the test back end: the window
// registry, the end of the loop, menus, the facility order, the set-up hook and the event-loop
// thread.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "framework/app/main_thread.h"
#include "framework/app/window_builder.h"
#include "framework/testing/test_app.h"

namespace {

using namespace std::chrono_literals;

// Goes through window_builder and build as application code does, so an empty label fails at
// window_builder and a repeated label fails at build.
fw::Result<fw::app::WindowHandle> open_window(const fw::app::App& app, std::string label) {
  fw::app::WindowConfig config;
  config.label = std::move(label);
  FW_TRY(auto builder, app.window_builder(config));
  return builder.build();
}

TEST(Windows, LabelsAreRequiredAndUnique) {
  fw::testing::TestApp test_app;
  auto app = test_app.app();
  EXPECT_EQ(open_window(app, "").error(), "a window needs a label");
  ASSERT_TRUE(open_window(app, "main"));
  EXPECT_EQ(open_window(app, "main").error(), "a window labelled `main` already exists");
  EXPECT_EQ(app.get_webview_window("main")->label(), "main");
  EXPECT_EQ(app.get_webview_window("other"), nullptr);
}

TEST(Windows, TheLoopEndsWhenTheLastWindowHasClosed) {
  fw::testing::TestApp test_app;
  auto app = test_app.app();
  auto& loop = test_app.backend();
  ASSERT_TRUE(open_window(app, "one"));
  ASSERT_TRUE(open_window(app, "two"));

  // The lookup comes after one turn of the loop, so the close has been carried out before the
  // registry is checked.
  ASSERT_TRUE(app.get_webview_window("one")->close());
  loop.turn();
  EXPECT_EQ(app.get_webview_window("one"), nullptr);
  // Window "two" is still open, so the loop must not be asked to end yet.
  EXPECT_FALSE(loop.quit_asked());

  ASSERT_TRUE(app.get_webview_window("two")->close());
  loop.turn();
  EXPECT_TRUE(loop.quit_asked());
  // A label is free again once its window has gone.
  EXPECT_TRUE(open_window(app, "one"));
}

TEST(Menus, ReachEveryWindowAndReportTheirItems) {
  fw::testing::TestApp test_app;
  auto app = test_app.app();
  ASSERT_TRUE(open_window(app, "early"));
  // The menu is set after "early" exists and before "late" is built, so both an open window and a
  // later one must show it.
  fw::app::Menu menu = fw::app::default_menu();
  menu.append({"Tools", true, {fw::app::MenuItem{"go", "Go", true, std::nullopt}}});
  // set_menu answers with the menu it replaced. The outer check is that the call worked; the inner
  // one is that no menu had been set before.
  auto previous = app.set_menu(menu);
  ASSERT_TRUE(previous);
  EXPECT_FALSE(*previous);
  ASSERT_TRUE(open_window(app, "late"));
  for (const char* label : {"early", "late"}) {
    auto menu_shown = test_app.backend().window(label)->menu();
    ASSERT_TRUE(menu_shown) << label;
    EXPECT_EQ(menu_shown->submenus.back().text, "Tools") << label;
  }

  std::vector<std::string> events;
  app.on_menu_event([&](fw::app::App&, const fw::app::MenuEvent& event) {
    EXPECT_TRUE(fw::app::on_main_thread());
    events.push_back(event.id);
  });
  // The item is activated on the back end's window, as a click would, and the listener must run on
  // the event-loop thread.
  test_app.backend().window("late")->activate_menu_item("go");
  EXPECT_EQ(events, std::vector<std::string>{"go"});
  // This time a menu was already set, so the replaced one is reported.
  EXPECT_TRUE(app.set_menu(fw::app::default_menu()).value());
}

// Records its tag when started and fails with failure_ when that is not empty, so the order and
// number of started facilities can be checked.
class NamedFacility final : public fw::app::Facility {
 public:
  NamedFacility(std::string name, std::string tag, std::vector<std::string>& started,
                std::string failure = {})
      : name_(std::move(name)),
        tag_(std::move(tag)),
        started_(started),
        failure_(std::move(failure)) {}
  std::string_view name() const override { return name_; }
  fw::Result<void> initialize(fw::app::App&) override {
    started_.push_back(tag_);
    if (!failure_.empty())
      return fw::fail(failure_);
    return fw::success();
  }

 private:
  std::string name_, tag_;
  // Refers to a vector the test owns, which must outlive the facility.
  std::vector<std::string>& started_;
  std::string failure_;
};

TEST(Facilities, StartInOrderAndALaterOneReplacesItsNamesake) {
  std::vector<std::string> started;
  fw::testing::TestApp test_app;
  // Two facilities share the name "a". The expected list shows a1 never starts, and a2 starts
  // after b rather than in a1's place.
  test_app.with_facility(std::make_unique<NamedFacility>("a", "a1", started))
      .with_facility(std::make_unique<NamedFacility>("b", "b", started))
      .with_facility(std::make_unique<NamedFacility>("a", "a2", started));
  test_app.app();
  EXPECT_EQ(started, (std::vector<std::string>{"b", "a2"}));
}

TEST(Facilities, AFailureNamesTheFacilityAndStopsTheBuild) {
  std::vector<std::string> started;
  fw::testing::TestApp test_app;
  test_app.with_facility(std::make_unique<NamedFacility>("bad", "bad", started, "said \"no\""))
      .with_facility(std::make_unique<NamedFacility>("after", "after", started));
  // The error names the failing facility and quotes its message with the inner quotes escaped.
  // "after" never starts because the build stops at the first failure.
  EXPECT_EQ(test_app.build().error(), R"(PluginInitialization("bad", "said \"no\""))");
  EXPECT_EQ(started, std::vector<std::string>{"bad"});
}

TEST(MainThread, TheBuildingThreadIsTheLoopsFromTheStart) {
  // Before any application exists there is no loop to post to, so posting fails.
  EXPECT_FALSE(fw::app::post_to_main([] {})) << "no event loop before an application exists";
  {
    fw::testing::TestApp test_app;
    test_app.app();
    EXPECT_TRUE(fw::app::on_main_thread());
    bool other_thread = true;
    // A freshly started thread must not count as the loop's thread.
    std::thread([&] { other_thread = fw::app::on_main_thread(); }).join();
    EXPECT_FALSE(other_thread);

    int ran = 0;
    // post_to_main only queues the call: nothing runs until the back end turns its loop.
    EXPECT_TRUE(fw::app::post_to_main([&] { ++ran; }));
    EXPECT_EQ(ran, 0);
    test_app.backend().turn();
    EXPECT_EQ(ran, 1);

    // On the loop's thread a call runs at once; from another it waits for the loop, within its
    // limit.
    EXPECT_EQ(*fw::app::call_on_main([] { return fw::Result<int>(7); }), 7);
    fw::Result<int> late = 0;
    std::thread([&] {
      // Nothing turns the loop while this thread waits, so the call gives up after 50 ms with a
      // text naming the limit.
      late = fw::app::call_on_main([] { return fw::Result<int>(8); }, 50ms);
    }).join();
    EXPECT_EQ(late.error(), "the event loop did not answer within 50 ms");
  }
  EXPECT_FALSE(fw::app::post_to_main([] {})) << "no event loop once the application is gone";
  // After TestApp is destroyed, both entries report the ended loop instead of waiting.
  EXPECT_EQ(fw::app::call_on_main([] { return fw::Result<int>(9); }).error(),
            "the event loop has ended");
}

TEST(MainThread, AnswersComeBackFromTheLoop) {
  fw::testing::TestApp test_app;
  test_app.app();
  fw::Result<int> answer = 0;
  std::atomic<bool> answered{false};
  std::thread asker([&] {
    answer = fw::app::call_on_main([] { return fw::Result<int>(5); });
    answered = true;
  });
  // turn_until keeps turning the loop, which answers the waiting call, until the asker has stored
  // its result.
  EXPECT_TRUE(test_app.backend().turn_until([&] { return answered.load(); }));
  asker.join();
  EXPECT_EQ(*answer, 5);
}

TEST(SetupHook, RunsOnceWhenTheLoopFirstTurns) {
  int runs = 0;
  fw::testing::TestApp test_app;
  test_app.with_setup([&](fw::app::App&) {
    ++runs;
    return fw::success();
  });
  test_app.app();
  // Building alone does not run the hook. The first turn runs it, and later turns do not run it
  // again.
  EXPECT_EQ(runs, 0);
  test_app.backend().turn();
  test_app.backend().turn();
  EXPECT_EQ(runs, 1);
}

#if !defined(NDEBUG) || defined(FW_CHECK_THREADS)
// Only compiled where thread checks are on. Without them, calling a loop-only entry from another
// thread would not end the process with this message.
TEST(MainThreadDeathTest, EventLoopEntriesRefuseOtherThreads) {
  EXPECT_DEATH(
      {
        fw::testing::TestApp test_app;
        auto app = test_app.app();
        std::thread([&] { (void)app.get_webview_window("main"); }).join();
      },
      "is for the event-loop thread and was called from another");
}
#endif

}  // namespace
