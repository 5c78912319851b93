/*
 * Tests the single-instance facility by running this binary's disabled helper test as separate
 * processes that share one XDG_RUNTIME_DIR. The helper that becomes the running instance reports
 * "@primary". It then reports each launch handed to it as JSON, and quits after the count given in
 * FW_TEST_LAUNCHES. The fixture builds helper options and locates the endpoint directory that
 * holds the lock and the socket. Some tests play one side of the exchange themselves: they hold
 * the lock, listen, accept, or send raw frames built with u32. Further tests call the message
 * encoding and the facility directly in this process.
 */
#include "framework/posix/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "framework/posix/deep_link.h"
#include "framework/posix/single_instance_message.h"
#include "framework/posix/tests/facility_test_support.h"
#include "framework/testing/test_app.h"

namespace fw::posix {
namespace {

using testing::Helper;
using testing::TempDir;

constexpr const char* identifier = "com.example.instance-test";
// gtest runs this disabled test in children only because Helper sets GTEST_ALSO_RUN_DISABLED_TESTS
// there.
constexpr const char* instance_test = "SingleInstanceHelper.DISABLED_Instance";

// The '@' prefix lets Helper tell reports from gtest's own output. The flush sends each line at
// once, because the parent waits on reports while this process is still running.
void report(const std::string& line) {
  std::printf("@%s\n", line.c_str());
  std::fflush(stdout);
}

// One process of the application: it starts the facility and, as the running instance, reports
// every launch it receives until it has seen FW_TEST_LAUNCHES of them.
TEST(SingleInstanceHelper, DISABLED_Instance) {
  // SIGALRM ends a helper still running after 60 seconds, so the parent's finish() is not held up
  // indefinitely.
  alarm(60);
  app::Config config;
  config.identifier = testing::env_or_empty("FW_TEST_IDENTIFIER");
  const std::string scheme = testing::env_or_empty("FW_TEST_DEEP_LINK_SCHEME");
  if (!scheme.empty())
    config.plugins["deep-link"] = {{"desktop", {{"schemes", {scheme}}}}};

  fw::testing::TestApp test_app;
  // An unset variable gives atoi("") == 0. In that case ++received never equals expected, and only
  // another event ends the loop.
  const int expected = std::atoi(testing::env_or_empty("FW_TEST_LAUNCHES").c_str());
  int received = 0;
  // Each launch report records whether the handler ran on this thread, and the tests expect true.
  const std::thread::id main_thread = std::this_thread::get_id();
  auto facility = std::make_unique<SingleInstance>(
      [&](app::App&, std::vector<std::string> args, std::string cwd) {
        report("launch " + nlohmann::json{{"args", args},
                                          {"cwd", cwd},
                                          {"main", std::this_thread::get_id() == main_thread}}
                               .dump());
        // For example, with FW_TEST_LAUNCHES=19 the loop quits after the nineteenth launch, so
        // run_event_loop returns and the helper exits 0.
        if (++received == expected)
          test_app.backend().quit_event_loop();
      },
      scheme.empty() ? app::DeepLinkIntegration::Off : app::DeepLinkIntegration::On);
  // The reference is taken before ownership moves into test_app, so the facility can still be
  // queried afterwards.
  SingleInstance& instance = *facility;
  test_app.with_config(config).with_facility(std::move(facility));
  if (!scheme.empty())
    test_app.with_facility(std::make_unique<DeepLinkFacility>());

  app::App app = test_app.app();
  // The tests expect "alone" only when no running instance answered. A start that handed its
  // launch over is expected to print no report at all.
  if (!instance.is_primary()) {
    report("alone");
    return;
  }
  // The deep-link test expects this announcement to come before the matching launch report.
  if (auto* links = app.facility<app::DeepLink>())
    links->on_open_url([](std::string_view urls) { report("announce " + std::string(urls)); });
  report("primary");
  test_app.backend().run_event_loop();
}

nlohmann::json launch_of(const std::string& report_line) {
  // strlen("@launch ") is 8, so parsing starts at the JSON object.
  return nlohmann::json::parse(report_line.substr(std::strlen("@launch ")));
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  // Helper options aimed at this fixture's runtime directory. launches is how many handed-over
  // launches a primary waits for before it exits.
  Helper::Options instance(int launches, std::vector<std::string> args = {}) const {
    return {instance_test,
            {{"XDG_RUNTIME_DIR", runtime_.path()},
             {"FW_TEST_IDENTIFIER", identifier},
             {"FW_TEST_LAUNCHES", std::to_string(launches)}},
            std::move(args),
            ""};
  }
  // The lock and the socket of the instance live in this directory.
  std::string endpoint_dir() const { return runtime_.path() + "/" + identifier; }
  std::string socket_path() const { return endpoint_dir() + "/socket"; }

  // Starts the running instance and waits until it listens.
  std::unique_ptr<Helper> start_primary(Helper::Options options) const {
    auto primary = std::make_unique<Helper>(std::move(options));
    // The first report line returned must be "@primary", which shows the child became the running
    // instance.
    EXPECT_EQ(primary->wait_for_report("@"), "@primary");
    return primary;
  }

  TempDir runtime_;
};

TEST_F(SingleInstanceTest, LaterLaunchHandsOverCwdAndArgsAndExitsAfterTheHandlerRan) {
  auto primary = start_primary(instance(1));
  TempDir work;
  // The arguments include a space inside one argument and an empty argument, which both have to
  // survive the hand-over unchanged. The second process runs in its own working directory.
  Helper second({instance_test,
                 instance(1).env,
                 {"example://auth/callback?code=abc", "two words", "", "--flag"},
                 work.path()});

  ASSERT_EQ(second.finish(), 0);
  EXPECT_TRUE(second.reports().empty()) << "the later launch must not run on";
  // The acknowledgement comes after the handler, so its report is already there.
  const auto so_far = primary->reports_so_far();
  // These are "@primary" followed by the one launch.
  ASSERT_EQ(so_far.size(), 2u);
  const auto launch = launch_of(so_far[1]);
  // The handed-over args are the second process's whole command line, program path first.
  EXPECT_EQ(launch["args"].get<std::vector<std::string>>(), second.argv());
  EXPECT_EQ(launch["cwd"], work.path());
  EXPECT_EQ(launch["main"], true);
  EXPECT_EQ(primary->finish(), 0);
}

TEST_F(SingleInstanceTest, TwentyProcessesStartedAtOnceLeaveExactlyOnePrimary) {
  constexpr int count = 20;
  std::vector<std::unique_ptr<Helper>> processes;
  for (int i = 0; i < count; ++i) {
    // Each child gets its index as its only argument and expects count - 1 = 19 launches.
    // Whichever child becomes primary therefore quits once the other nineteen have handed over.
    processes.push_back(std::make_unique<Helper>(instance(count - 1, {std::to_string(i)})));
  }
  int primaries = 0;
  for (auto& process : processes) {
    EXPECT_EQ(process->finish(), 0);
    const auto reports = process->reports();
    // Processes that handed their launch over print no reports.
    if (reports.empty())
      continue;
    ++primaries;
    EXPECT_EQ(reports.front(), "@primary");
    EXPECT_EQ(reports.size(), static_cast<std::size_t>(count));  // "@primary" and 19 launches
    for (std::size_t i = 1; i < reports.size(); ++i)
      EXPECT_EQ(launch_of(reports[i])["main"], true);
  }
  EXPECT_EQ(primaries, 1);
}

TEST_F(SingleInstanceTest, LockAndSocketLeftByAKilledInstanceDoNotBlockTheNextStart) {
  {
    // 1000 launches never arrive, so only the kill ends this instance.
    auto crashed = start_primary(instance(1000));
    kill(crashed->pid(), SIGKILL);
    EXPECT_EQ(crashed->finish(), 128 + SIGKILL);
  }
  // Both files are left behind, which is the stale state the next start must get past.
  ASSERT_EQ(access(socket_path().c_str(), F_OK), 0) << "the killed instance leaves its socket";
  ASSERT_EQ(access((endpoint_dir() + "/lock").c_str(), F_OK), 0);

  auto primary = start_primary(instance(1));
  Helper second(instance(1, {"after the crash"}));
  EXPECT_EQ(second.finish(), 0);
  EXPECT_TRUE(second.reports().empty());
  const auto reports = primary->reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(launch_of(reports[1])["args"].back(), "after the crash");
}

// The zeroed struct plus a copy of at most size-1 bytes keeps sun_path null-terminated. A longer
// path is cut short.
sockaddr_un unix_address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

// A running instance as a newcomer finds it, played by the test: the instance lock in `dir` held,
// and, when `listening`, a socket listening at the instance's address.
struct HeldInstance {
  UniqueFd lock;
  UniqueFd listener;
};

// The ASSERT macros return only from this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
void hold_instance(const std::string& dir, bool listening, HeldInstance& held) {
  held.lock.reset(open((dir + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  ASSERT_EQ(flock(held.lock.get(), LOCK_EX), 0);
  // The socket is created even when not listening. Without bind, no socket file appears in dir.
  held.listener.reset(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listening)
    return;
  sockaddr_un address = unix_address(dir + "/socket");
  ASSERT_EQ(bind(held.listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // With backlog 8, a newcomer's connect can succeed even though the test never accepts it.
  ASSERT_EQ(listen(held.listener.get(), 8), 0);
}

// A connected peer of the test's own making.
class RawPeer {
 public:
  explicit RawPeer(const std::string& path) : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address = unix_address(path);
    // A failed connect is only recorded. Callers check connected() before sending.
    connected_ = connect(fd_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  bool connected() const { return connected_; }
  void send_bytes(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of SIGPIPE.
      const ssize_t n = send(fd_.get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0)
        return;  // the instance hung up on us
      sent += static_cast<std::size_t>(n);
    }
  }
  // Half-closing tells the instance no more bytes are coming, while the answer direction stays
  // open.
  void finish_sending() { shutdown(fd_.get(), SHUT_WR); }
  // True when the instance closes the connection without a single byte of answer.
  bool dropped_unanswered() {
    char byte = 0;
    const ssize_t got = recv(fd_.get(), &byte, 1, 0);
    // A recv of 0 is an orderly close, and ECONNRESET is a close with unread data. Any received
    // byte makes this false.
    return got == 0 || (got < 0 && errno == ECONNRESET);
  }

 private:
  UniqueFd fd_;
  bool connected_ = false;
};

// This is little-endian. For example, u32(6) gives bytes 06 00 00 00.
std::string u32(std::uint32_t value) {
  std::string out;
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<char>(value >> shift));
  return out;
}

TEST_F(SingleInstanceTest, MalformedOversizedAndSilentPeersAreDroppedAndServingGoesOn) {
  // The primary waits for two launches, which are the two well-formed ones later in this test.
  auto primary = start_primary(instance(2));
  struct Case {
    const char* name;
    std::string bytes;
  };
  // "FWLR" plus u32 form the 8-byte header with its payload size, and 10 << 20 equals 10 * 1024 *
  // 1024. "Field past the end" announces a 6-byte payload whose inner length 5 exceeds the two
  // bytes that follow. "Cut short" announces 100 bytes but sends 7.
  const Case cases[] = {
      {"garbage", "GET / HTTP/1.1\r\nHost: x\r\n\r\n"},
      {"10 MB announced and sent", "FWLR" + u32(10 * 1024 * 1024) + std::string(10 << 20, 'x')},
      {"10 MB without a header", std::string(10 << 20, '\0')},
      {"field past the end", "FWLR" + u32(6) + u32(5) + "ab"},
      {"no working directory", "FWLR" + u32(0)},
      {"cut short", "FWLR" + u32(100) + u32(3) + "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case uses a fresh connection, so one dropped peer cannot affect the next.
    RawPeer peer(socket_path());
    ASSERT_TRUE(peer.connected());
    peer.send_bytes(c.bytes);
    peer.finish_sending();
    EXPECT_TRUE(peer.dropped_unanswered());
  }

  // A peer that connects and stays silent holds nobody up, and is cut off after a while.
  RawPeer silent(socket_path());
  ASSERT_TRUE(silent.connected());
  for (const char* arg : {"served beside a silent peer", "served after it"}) {
    Helper later(instance(2, {arg}));
    EXPECT_EQ(later.finish(), 0);
    EXPECT_TRUE(later.reports().empty());
    // This check comes after the first launch was served. The recv blocks until the instance cuts
    // the silent peer off.
    if (std::string(arg) == "served beside a silent peer") {
      EXPECT_TRUE(silent.dropped_unanswered());
    }
  }
  const auto reports = primary->reports();
  // These are "@primary" plus the two launches from real helpers. Raw peers add none.
  ASSERT_EQ(reports.size(), 3u) << "only the well-formed launches reach the handler";
  EXPECT_EQ(launch_of(reports[1])["args"].back(), "served beside a silent peer");
  EXPECT_EQ(launch_of(reports[2])["args"].back(), "served after it");
}

TEST_F(SingleInstanceTest, NewcomerRunsOnAloneWhenTheLockHolderDoesNotAnswer) {
  struct Case {
    const char* name;
    bool listening;
  };
  for (const Case c : {Case{"listens but never accepts", true}, Case{"no socket", false}}) {
    SCOPED_TRACE(c.name);
    TempDir runtime;
    HeldInstance held;
    ASSERT_NO_FATAL_FAILURE(hold_instance(runtime.make_dir(identifier), c.listening, held));
    auto options = instance(1);
    // Each case uses its own runtime directory, so the lock held here is the one the newcomer
    // meets.
    options.env["XDG_RUNTIME_DIR"] = runtime.path();
    Helper newcomer(options);
    EXPECT_EQ(newcomer.wait_for_report("@"), "@alone");
    EXPECT_EQ(newcomer.finish(), 0);
  }
}

// The instance takes the launch and then ends before its handler ran, as one that is restarting
// does: the newcomer takes its place when the lock is free, else leaves the launch with it.
TEST_F(SingleInstanceTest, NewcomerTakesOverFromAnInstanceThatEndsAfterTakingTheLaunch) {
  struct Case {
    const char* name;
    bool lock_released;
    const char* report;  // of the newcomer
  };
  for (const Case c : {Case{"lock released", true, "@primary"}, Case{"lock kept", false, ""}}) {
    SCOPED_TRACE(c.name);
    TempDir runtime;
    HeldInstance held;
    ASSERT_NO_FATAL_FAILURE(hold_instance(runtime.make_dir(identifier), true, held));

    auto options = instance(1);
    options.env["XDG_RUNTIME_DIR"] = runtime.path();
    Helper newcomer(options);
    pollfd waiting{held.listener.get(), POLLIN, 0};
    // This waits up to 30 seconds for the newcomer to connect.
    ASSERT_EQ(poll(&waiting, 1, 30'000), 1);
    UniqueFd connection(accept4(held.listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    char header[launch_header_size];
    // MSG_WAITALL collects the whole header, and launch_header_size is expected to be 8 bytes.
    ASSERT_EQ(recv(connection.get(), header, sizeof header, MSG_WAITALL), 8);
    auto size = launch_payload_size(std::string_view(header, sizeof header));
    ASSERT_TRUE(size.ok());
    std::string payload(*size, '\0');
    ASSERT_EQ(recv(connection.get(), payload.data(), payload.size(), MSG_WAITALL),
              static_cast<ssize_t>(payload.size()));
    // The test acknowledges the launch and then closes without ever running a handler.
    ASSERT_EQ(send(connection.get(), &reply_received, 1, 0), 1);
    if (c.lock_released)
      held.lock.reset();
    connection.reset();

    // With the lock kept, the newcomer prints nothing and exits, so wait_for_report gives "" once
    // its output ends.
    EXPECT_EQ(newcomer.wait_for_report("@"), c.report);
    if (c.lock_released)
      kill(newcomer.pid(), SIGTERM);
    EXPECT_EQ(newcomer.finish(), c.lock_released ? 128 + SIGTERM : 0);
  }
}

// A process about to restart itself gives its claim up: the next process comes up as the running
// instance while the old one still lives, instead of handing its launch to it.
TEST_F(SingleInstanceTest, GivingUpLetsTheNextProcessBecomeTheRunningInstance) {
  // The facility below runs in this process, so the runtime directory has to be set in this
  // process's environment.
  ASSERT_EQ(setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1), 0);
  app::Config config;
  config.identifier = identifier;
  fw::testing::TestApp test_app;
  app::App app = test_app.with_config(config).app();
  SingleInstance old_instance([](app::App&, std::vector<std::string>, std::string) {});
  ASSERT_TRUE(old_instance.initialize(app).ok());
  ASSERT_TRUE(old_instance.is_primary());
  ASSERT_EQ(access(socket_path().c_str(), F_OK), 0);

  old_instance.give_up();
  EXPECT_FALSE(old_instance.is_primary());
  EXPECT_NE(access(socket_path().c_str(), F_OK), 0) << "nobody may reach the old instance";

  // The child becomes primary while old_instance still exists in this process.
  Helper next(instance(1));
  EXPECT_EQ(next.wait_for_report("@"), "@primary");
  kill(next.pid(), SIGTERM);
  EXPECT_EQ(next.finish(), 128 + SIGTERM);
  old_instance.give_up();  // a second time changes nothing
}

TEST_F(SingleInstanceTest, DeepLinkIntegrationAnnouncesBeforeTheHandlerRuns) {
  auto options = instance(2);
  options.env["FW_TEST_DEEP_LINK_SCHEME"] = "example";
  auto primary = start_primary(options);
  // Only the first argument matches the configured scheme, and only case-insensitively.
  for (const char* arg : {"EXAMPLE://auth/callback?code=abc", "other://auth/callback?code=abc"}) {
    auto later = options;
    later.extra_args = {arg};
    Helper second(later);
    EXPECT_EQ(second.finish(), 0);
  }
  const auto reports = primary->reports();
  // These are "@primary", one announcement, and both launches: the other scheme is announced never
  // but still handed over.
  ASSERT_EQ(reports.size(), 4u);
  // The announced URL's scheme is expected in lower case, while the launch args keep the original
  // spelling.
  EXPECT_EQ(reports[1], R"(@announce ["example://auth/callback?code=abc"])");
  EXPECT_EQ(launch_of(reports[2])["args"].back(), "EXAMPLE://auth/callback?code=abc");
  EXPECT_EQ(launch_of(reports[3])["args"].back(), "other://auth/callback?code=abc");
}

TEST(LaunchMessage, RoundTripsAnyBytes) {
  const LaunchRecord records[] = {
      {{"/usr/bin/app"}, "/home/user"},
      {{}, ""},
      {{"/app", "", std::string("nul\0inside", 10), "ünïcödé", std::string(70000, 'a')}, "/"},
  };
  for (const auto& record : records) {
    auto frame = encode_launch(record);
    ASSERT_TRUE(frame.ok());
    auto size = launch_payload_size(*frame);
    ASSERT_TRUE(size.ok());
    // A frame is exactly header plus payload, with no trailing bytes.
    EXPECT_EQ(*size + launch_header_size, frame->size());
    auto decoded = decode_launch_payload(std::string_view(*frame).substr(launch_header_size));
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(*decoded, record);
  }
}

TEST(LaunchMessage, RecordsPastTheCapAreRefused) {
  // A single argument as long as the whole cap is refused by the encoder.
  EXPECT_FALSE(encode_launch({{std::string(max_launch_payload, 'a')}, ""}).ok());
  EXPECT_FALSE(launch_payload_size("FWLR" + u32(max_launch_payload + 1)).ok());
  // A header announcing exactly the cap passes, one byte more fails, and lower-case magic fails.
  EXPECT_TRUE(launch_payload_size("FWLR" + u32(max_launch_payload)).ok());
  EXPECT_FALSE(launch_payload_size("fwlr" + u32(1)).ok());
}

TEST(SingleInstance, IdentifierMustBePlain) {
  // The handler is nullptr because initialize is expected to fail before any launch could reach
  // it.
  SingleInstance facility(nullptr);
  // These are empty, a parent reference, a separator, a leading dot and a space, each refused by
  // initialize.
  for (const char* bad : {"", "../escape", "a/b", ".hidden", "with space"}) {
    app::Config config;
    config.identifier = bad;
    fw::testing::TestApp test_app;
    app::App app = test_app.with_config(config).app();
    EXPECT_FALSE(facility.initialize(app).ok()) << bad;
  }
}

}  // namespace
}  // namespace fw::posix
