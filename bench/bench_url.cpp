// URL parsing speed on the URLs this system handles. Each benchmark reports ns per URL.

#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "framework/url/url.h"

namespace {

using fw::url::Url;

const std::string_view kConsoleUrls[] = {
    "https://technician.tolvansupport.com/session/8f3a2c/view?tab=chat#m-12",
    "https://technician.tolvansupport.com/session/41d0e7/files",
    "https://technician.tolvansupport.com/",
    "https://technician.tolvansupport.com/__native/check-for-updates",
};
const std::string_view kCallbackUrls[] = {
    "tolvansupport://auth/callback?code=4f1c2a9e-77b0-4c1e-9a51-0d3e6b2f8c11",
    "tolvansupport://auth/callback?error=access_denied&state=x",
};
const std::string_view kReleaseUrls[] = {
    "https://downloads.tolvansupport.com/native/stable/releases/0.1.50/windows/"
    "TolvanSupport_0.1.50_x64-setup.exe",
    "https://downloads.tolvansupport.com/native/stable/latest.json",
};
const std::string_view kUnusualUrls[] = {
    "https://TECHNICIAN.TolvanSupport.com:443/session/../session/./x/%2e%2E/y?q=%zz#f",
    "https://b\xC3\xBC"
    "cher.example/",
    "http://[::ffff:127.0.0.1]:8080/a",
};

template <std::size_t N>
void parse_all(benchmark::State& state, const std::string_view (&urls)[N]) {
  for (auto _ : state) {
    for (std::string_view input : urls) {
      auto url = Url::parse(input);
      benchmark::DoNotOptimize(url);
    }
  }
  // Seconds per URL, printed with an SI prefix ("250n" is 250 ns).
  state.counters["per_url"] =
      benchmark::Counter(static_cast<double>(N), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

void BM_ConsoleSessionUrls(benchmark::State& state) {
  parse_all(state, kConsoleUrls);
}
void BM_CallbackDeepLinks(benchmark::State& state) {
  parse_all(state, kCallbackUrls);
}
void BM_ReleaseDownloadUrls(benchmark::State& state) {
  parse_all(state, kReleaseUrls);
}
void BM_UnusualUrls(benchmark::State& state) {
  parse_all(state, kUnusualUrls);
}

void BM_RelativeAgainstConsoleBase(benchmark::State& state) {
  const Url base = Url::parse(kConsoleUrls[0]).value();
  for (auto _ : state) {
    auto url = Url::parse("../41d0e7/view?tab=files", &base);
    benchmark::DoNotOptimize(url);
  }
}

void BM_FormUrlencoded(benchmark::State& state) {
  for (auto _ : state) {
    auto pairs =
        fw::url::parse_form_urlencoded("code=4f1c2a9e-77b0-4c1e&state=x%2Fy&scheme=tolvansupport");
    benchmark::DoNotOptimize(pairs);
  }
}

BENCHMARK(BM_ConsoleSessionUrls);
BENCHMARK(BM_CallbackDeepLinks);
BENCHMARK(BM_ReleaseDownloadUrls);
BENCHMARK(BM_UnusualUrls);
BENCHMARK(BM_RelativeAgainstConsoleBase);
BENCHMARK(BM_FormUrlencoded);

}  // namespace

BENCHMARK_MAIN();
