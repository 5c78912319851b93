// Permission matching on the console's page URLs: the bridge's access decision, run for every
// page call, and the URL Pattern matches beneath it. Each benchmark reports the time per match
// and `allocs`, the allocations per match, counted by this binary's global operator new.
//
//   bench_access [benchmark flags]
//   bench/access-compare        the same benchmarks built against an earlier tree, side by side

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "config/endpoints.h"
#include "config/permissions/authority.h"
#include "framework/acl/decide.h"
#include "framework/url/url.h"
#include "framework/urlpattern/tests/allocation_counter.h"
#include "framework/urlpattern/url_pattern.h"

namespace {

using fw::testing_support::allocations_on_this_thread;
using fw::urlpattern::UrlPattern;

const fw::acl::Authority& authority() {
  static const fw::acl::Authority built = tolvan::build_authority();
  return built;
}

fw::url::Url console(std::string_view path) {
  return *fw::url::Url::parse(std::string(tolvan::console_origin) + std::string(path));
}

// The console pages' own addresses: a session's views, which may call the clipboard, and pages
// outside a session, which may not.
constexpr std::string_view kSessionView = "/session/8f3a2c/view?tab=chat#m-12";
constexpr std::string_view kSessionFiles = "/session/41d0e7/files";
constexpr std::string_view kConsoleRoot = "/";
constexpr std::string_view kNativePage = "/__native/check-for-updates";

// Runs `match` once per iteration and reports the allocations it made on average.
template <typename Match>
void measure(benchmark::State& state, Match&& match) {
  const std::size_t before = allocations_on_this_thread();
  for (auto _ : state)
    benchmark::DoNotOptimize(match());
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations_on_this_thread() - before),
                         benchmark::Counter::kAvgIterations);
}

// The page pattern of the permission table's clipboard entry, as the bridge matches it.
void PermissionMatch(benchmark::State& state, std::string_view path) {
  const UrlPattern& pattern =
      *authority().resolved.allowed.at("clipboard_read").front().page.pattern;
  const fw::url::Url page = console(path);
  measure(state, [&] { return pattern.test(page); });
}
BENCHMARK_CAPTURE(PermissionMatch, session_view, kSessionView);
BENCHMARK_CAPTURE(PermissionMatch, session_files, kSessionFiles);
BENCHMARK_CAPTURE(PermissionMatch, console_root, kConsoleRoot);
BENCHMARK_CAPTURE(PermissionMatch, native_page, kNativePage);

// The whole decision, which also hands the matched entries to the call.
void Decide(benchmark::State& state, std::string_view path) {
  const fw::url::Url page = console(path);
  measure(state, [&] {
    return fw::acl::decide(authority().resolved, "clipboard_read", "main",
                           fw::acl::Page::remote(page));
  });
}
BENCHMARK_CAPTURE(Decide, session_view, kSessionView);
BENCHMARK_CAPTURE(Decide, console_root, kConsoleRoot);

void DecideLaunchPageEvent(benchmark::State& state) {
  measure(state, [&] {
    return fw::acl::decide(authority().resolved, "event.listen", "main", fw::acl::Page::local());
  });
}
BENCHMARK(DecideLaunchPageEvent);

// A long query on a session page: the match stays linear in the URL's length.
void DecideSessionPageLongQuery(benchmark::State& state) {
  const fw::url::Url page =
      console("/session/1?" + std::string(static_cast<std::size_t>(state.range(0)), 'q'));
  measure(state, [&] {
    return fw::acl::decide(authority().resolved, "clipboard_read", "main",
                           fw::acl::Page::remote(page));
  });
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(DecideSessionPageLongQuery)->Arg(1 << 10)->Arg(1 << 20);

// Other shapes a console permission could take, tested against a session page: a named group
// should cost what the plain wildcard costs.
void PatternTest(benchmark::State& state, std::string_view path_pattern) {
  const auto pattern =
      *UrlPattern::create(std::string(tolvan::console_origin) + std::string(path_pattern));
  const fw::url::Url page = console(kSessionFiles);
  if (!pattern.test(page))
    state.SkipWithError("the pattern does not match the page");
  measure(state, [&] { return pattern.test(page); });
}
BENCHMARK_CAPTURE(PatternTest, wildcard, "/session/*");
BENCHMARK_CAPTURE(PatternTest, named_group, "/session/:id/*");
BENCHMARK_CAPTURE(PatternTest, optional_group, "/session{/:id}?/*");
BENCHMARK_CAPTURE(PatternTest, regexp_group, "/session/:id([0-9a-f]+)/*");

// The groups of a match with named groups in the host name and the path.
void PatternNamedGroupsExec(benchmark::State& state) {
  const auto pattern = *UrlPattern::create("https://:tenant.example.com/:kind/:id/*");
  const fw::url::Url url = *fw::url::Url::parse("https://acme.example.com/ticket/7/files/a.txt");
  measure(state, [&] { return pattern.exec(url); });
}
BENCHMARK(PatternNamedGroupsExec);

void BuildAuthority(benchmark::State& state) {
  measure(state, [] { return tolvan::build_authority(); });
  state.SetLabel("not a match: the table is built once at start");
}
BENCHMARK(BuildAuthority)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
