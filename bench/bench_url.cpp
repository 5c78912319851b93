// URL parsing speed on the URLs this system handles. Each benchmark reports ns per URL.
//
//   bench_url [benchmark flags]   the fixed sets below, through Google Benchmark
//   bench_url --urls FILE         every line of FILE is a URL: prints the median ns per URL over
//                                 the file and per group (session, deep link, download, other)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "config/endpoints.h"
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

enum Group { kSession, kDeepLink, kDownload, kOther, kGroups };
constexpr std::array<const char*, kGroups> kGroupNames = {"session", "deep link", "download",
                                                          "other"};

// Console pages, "scheme://" links of a custom scheme, release downloads; anything else (or
// unparsable).
Group group_of(std::string_view input) {
  const fw::Result<Url> url = Url::parse(input);
  if (!url.ok()) {
    return kOther;
  }
  if (!url->is_special() && url->has_host()) {
    return kDeepLink;
  }
  if (url->scheme() == "https" && url->hostname() == tolvan::console_host) {
    return kSession;
  }
  if (url->scheme() == "https" && url->hostname() == tolvan::release_host) {
    return kDownload;
  }
  return kOther;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Each URL is parsed in batches, round after round over the whole file; a URL's cost is its
// median batch time per parse, and the figures are medians of those costs.
int run_file(const char* path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "bench_url: cannot read %s\n", path);
    return 1;
  }
  std::vector<std::string> urls;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (!line.empty()) {
      urls.push_back(std::move(line));
    }
  }
  if (urls.empty()) {
    std::fprintf(stderr, "bench_url: no URLs in %s\n", path);
    return 1;
  }
  constexpr int kRounds = 41;
  constexpr int kBatch = 64;
  std::vector<std::vector<double>> samples(urls.size());
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t u = 0; u < urls.size(); ++u) {
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < kBatch; ++i) {
        auto url = Url::parse(urls[u]);
        benchmark::DoNotOptimize(url);
      }
      const std::chrono::duration<double, std::nano> elapsed =
          std::chrono::steady_clock::now() - start;
      samples[u].push_back(elapsed.count() / kBatch);
    }
  }
  std::vector<double> all;
  std::array<std::vector<double>, kGroups> by_group;
  for (std::size_t u = 0; u < urls.size(); ++u) {
    const double cost = median(samples[u]);
    all.push_back(cost);
    by_group[group_of(urls[u])].push_back(cost);
  }
  std::printf("%-10s %6s %10s\n", "group", "URLs", "median ns");
  std::printf("%-10s %6zu %10.1f\n", "all", all.size(), median(all));
  for (int g = 0; g < kGroups; ++g) {
    if (!by_group[g].empty()) {
      std::printf("%-10s %6zu %10.1f\n", kGroupNames[g], by_group[g].size(), median(by_group[g]));
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--urls") {
    return run_file(argv[2]);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
