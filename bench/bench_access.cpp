// The bridge's access decision, run on the main thread for every page call, and the URL Pattern
// match beneath it.
#include <benchmark/benchmark.h>

#include <string>

#include "config/endpoints.h"
#include "config/permissions/authority.h"
#include "framework/acl/decide.h"
#include "framework/url/url.h"
#include "framework/urlpattern/url_pattern.h"

namespace {

const fw::acl::Authority& authority() {
  static const fw::acl::Authority built = tolvan::build_authority();
  return built;
}

fw::url::Url console(std::string_view path) {
  return *fw::url::Url::parse(std::string(tolvan::console_origin) + std::string(path));
}

void DecideSessionPage(benchmark::State& state) {
  const fw::url::Url page = console("/session/8f3c2a/files?tab=clipboard#pane");
  for (auto _ : state) {
    benchmark::DoNotOptimize(fw::acl::decide(authority().resolved, "clipboard_read", "main",
                                             fw::acl::Page::remote(page)));
  }
}
BENCHMARK(DecideSessionPage);

void DecideRefusedConsoleRoot(benchmark::State& state) {
  const fw::url::Url page = console("/");
  for (auto _ : state) {
    benchmark::DoNotOptimize(fw::acl::decide(authority().resolved, "clipboard_read", "main",
                                             fw::acl::Page::remote(page)));
  }
}
BENCHMARK(DecideRefusedConsoleRoot);

void DecideLaunchPageEvent(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        fw::acl::decide(authority().resolved, "event.listen", "main", fw::acl::Page::local()));
  }
}
BENCHMARK(DecideLaunchPageEvent);

// A long query on a session page: the match stays linear in the URL's length.
void DecideSessionPageLongQuery(benchmark::State& state) {
  const fw::url::Url page =
      console("/session/1?" + std::string(static_cast<std::size_t>(state.range(0)), 'q'));
  for (auto _ : state) {
    benchmark::DoNotOptimize(fw::acl::decide(authority().resolved, "clipboard_read", "main",
                                             fw::acl::Page::remote(page)));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(DecideSessionPageLongQuery)->Arg(1 << 10)->Arg(1 << 20);

// Path names with named groups go through the part matcher.
void PatternNamedGroups(benchmark::State& state) {
  const auto pattern =
      *fw::urlpattern::UrlPattern::create("https://:tenant.example.com/:kind/:id/*");
  const fw::url::Url url = *fw::url::Url::parse("https://acme.example.com/ticket/7/files/a.txt");
  for (auto _ : state)
    benchmark::DoNotOptimize(pattern.exec(url));
}
BENCHMARK(PatternNamedGroups);

void BuildAuthority(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(tolvan::build_authority());
}
BENCHMARK(BuildAuthority)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
