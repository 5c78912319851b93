// The application as the program makes it, built on the test back end: no display and no GTK.
// Its set-up, its page commands, the update trigger and the sign-in hand-over run as they do in
// the program, with the release service, the browser and the system clipboard stood in for.
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "config/app_context.h"
#include "config/endpoints.h"
#include "dist/launch_assets.h"
#include "framework/app/main_thread.h"
#include "framework/testing/test_backend.h"
#include "native/desktop-shell/init_script.h"
#include "native/desktop-updates/update_in_progress.h"
#include "native/desktop-updates/update_services.h"
#include "src/lib/shell.h"

namespace tolvan {
namespace {

const std::string callback = "tolvansupport://auth/callback?code=";

// The program's application on the test back end, set up as the event loop's first turn does it.
class Shell : public ::testing::Test {
 protected:
  void start(std::vector<std::string> command_line = {"/opt/tolvan/tolvan-support"}) {
    auto backend = std::make_unique<fw::testing::TestBackend>(std::move(command_line));
    backend_ = backend.get();
    fw::app::Builder builder = shell_builder(std::move(backend));
    UpdateServices services;
    services.fetch_available_update = [this]() -> fw::Result<std::optional<AvailableUpdate>> {
      ++fetches_;
      return std::optional<AvailableUpdate>();
    };
    builder.manage(std::make_shared<UpdateServices>(std::move(services)));
    auto app = std::move(builder).build(create_app_context(embedded_assets()));
    ASSERT_TRUE(app) << app.error();
    app_.emplace(std::move(app).value());
    backend_->turn();
    main_ = backend_->window("main");
    ASSERT_TRUE(main_) << "the set-up made no main window";
  }

  void TearDown() override {
    // The update flow of a test ends before the next test starts one.
    if (auto* dialogs = backend_ ? backend_->made_dialogs() : nullptr) {
      for (std::size_t i = 0; i < dialogs->count(); ++i)
        dialogs->close(i);
    }
    if (app_) {
      EXPECT_TRUE(backend_->turn_until([this] { return !update_in_progress(); }));
    }
    app_.reset();
  }

  bool update_in_progress() const { return app_->state<UpdateInProgress>()->held(); }

  // The page's call `request` from the main window's page; the reply's JSON.
  nlohmann::json page_call(const std::string& request) {
    std::optional<std::string> reply;
    main_->page_call(request, [&](std::string text) { reply = std::move(text); });
    EXPECT_TRUE(backend_->turn_until([&] { return reply.has_value(); })) << request;
    return nlohmann::json::parse(reply.value_or("null"));
  }

  fw::testing::TestBackend* backend_ = nullptr;
  std::optional<fw::app::App> app_;
  std::shared_ptr<fw::testing::HeadlessWindow> main_;
  std::atomic<int> fetches_{0};
};

TEST_F(Shell, SetUpOpensTheMainWindowWithItsScriptsMenuAndSchemes) {
  start();
  EXPECT_EQ(main_->current_url()->href(), "app://Embedded/index.html");
  const auto& scripts = main_->top_frame_scripts();
  // The invoke function, the dialog and opener page scripts, then the shell's own.
  ASSERT_EQ(scripts.size(), 4u);
  EXPECT_NE(scripts[0].find("__FW__"), std::string::npos);
  EXPECT_NE(scripts[3].find("__TOLVAN_SUPPORT_NATIVE__"), std::string::npos);

  auto menu = main_->menu();
  ASSERT_TRUE(menu);
  const auto& updates = menu->submenus.back();
  EXPECT_EQ(updates.text, "Software Updates");
  EXPECT_EQ(std::get<fw::app::MenuItem>(updates.entries.at(0)).text, "Check for Updates\u2026");
  EXPECT_EQ(backend_->made_deep_link()->registrations(), 1);
}

TEST_F(Shell, PageCommandsAreJudgedByTheCallingPageAndRouted) {
  start();
  {
    std::lock_guard lock(backend_->clipboard()->mutex);
    backend_->clipboard()->text = "copied on the technician's desk";
  }
  // The launch page may not reach the clipboard.
  EXPECT_EQ(page_call(R"({"cmd":"clipboard_read","json":{}})"),
            nlohmann::json(
                {{"ok", false}, {"error", "command clipboard_read not allowed for this page"}}));

  ASSERT_TRUE(main_->navigate(std::string(console_origin) + "/session/abc"));
  EXPECT_EQ(page_call(R"({"cmd":"clipboard_read","json":{}})"),
            nlohmann::json::parse(R"({"ok":true,"value":{"kind":"text",)"
                                  R"("text":"copied on the technician's desk"}})"));
  EXPECT_EQ(page_call(R"({"cmd":"clipboard_write","json":{"payload":{"kind":"text",)"
                      R"("text":"from the console"}}})"),
            nlohmann::json({{"ok", true}, {"value", nullptr}}));
  {
    std::lock_guard lock(backend_->clipboard()->mutex);
    EXPECT_EQ(backend_->clipboard()->text, "from the console");
  }
}

TEST_F(Shell, UpdateTriggersStartOneCheckAtATime) {
  start();
  // The menu twice and the console's check navigation, while the first check's answer is open.
  main_->activate_menu_item("check_for_updates");
  main_->activate_menu_item("check_for_updates");
  EXPECT_FALSE(main_->navigate(check_for_updates_url())) << "the check navigation is cancelled";
  auto* dialogs = backend_->made_dialogs();
  EXPECT_NE(dialogs->wait_for(0).text.find(" is up to date."), std::string::npos);
  EXPECT_EQ(fetches_.load(), 1);
  EXPECT_EQ(dialogs->count(), 1u);

  dialogs->close(0);
  ASSERT_TRUE(backend_->turn_until([this] { return !update_in_progress(); }));
  main_->activate_menu_item("check_for_updates");
  dialogs->wait_for(1);
  EXPECT_EQ(fetches_.load(), 2);
}

TEST_F(Shell, TheSignInStartOpensTheBrowserInsteadOfTheWindow) {
  start();
  const std::string sign_in = "https://" + std::string(service_domain) +
                              "/api/auth/supabase/native-start?scheme=tolvansupport";
  EXPECT_FALSE(main_->navigate(sign_in));
  EXPECT_EQ(backend_->made_opener()->opened(), std::vector<std::string>{sign_in});
  EXPECT_EQ(main_->current_url()->href(), "app://Embedded/index.html");
}

TEST_F(Shell, ASignInCallbackOfALaterLaunchReachesTheServicePage) {
  start();
  ASSERT_TRUE(main_->navigate("https://app." + std::string(service_domain) + "/login"));
  backend_->made_single_instance()->hand_over({"/opt/tolvan/tolvan-support", callback + "warm"},
                                              "/home/technician");
  ASSERT_TRUE(backend_->turn_until([&] { return !main_->scripts().empty(); }));
  const auto scripts = main_->scripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_NE(scripts[0].find(R"({"code":"warm"})"), std::string::npos);
  EXPECT_NE(scripts[0].find("tolvansupport:native-auth"), std::string::npos);
  // The window came forward for it, also as the later launch's own handler asked.
  const auto calls = main_->calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "set_focus"), 2);
}

TEST_F(Shell, ASignInCallbackOfThisLaunchWaitsInTheInitialisationScript) {
  start({"/opt/tolvan/tolvan-support", callback + "cold"});
  EXPECT_NE(main_->top_frame_scripts().back().find(R"({"code":"cold"})"), std::string::npos);
  EXPECT_TRUE(main_->scripts().empty());
}

}  // namespace
}  // namespace tolvan
