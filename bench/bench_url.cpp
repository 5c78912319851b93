// URL parsing speed on the URLs this system handles. Each figure is ns per URL.
//
//   bench_url [benchmark flags]   Google Benchmark over the realistic mix and its three parts
//   bench_url --file FILE         every line of FILE is a URL: median and mean ns per URL over
//                                 the file and per group (console, deep link, rest)
//   bench_url --print-mix         writes the realistic mix, one URL a line
//
// The realistic mix is 10,000 URLs made by a fixed pseudo-random sequence, so every build and
// every run sees the same inputs: the console's own pages and release downloads, sign-in deep
// links of the custom scheme, and the rest (other sites, decimal IPv4 hosts, spaces in queries,
// upper case with default ports and dot segments, international domains, IPv6, user info, file
// and opaque URLs).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "config/endpoints.h"
#include "framework/url/url.h"

namespace {

using fw::url::Url;

enum Group { kConsole, kDeepLink, kRest, kGroups };
constexpr std::array<const char*, kGroups> kGroupNames = {"console", "deep link", "rest"};

// A small deterministic generator (64-bit LCG, high bits out).
class Sequence {
 public:
  std::uint32_t next() {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  std::uint32_t below(std::uint32_t n) { return next() % n; }
  std::string hex(int digits) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < digits; ++i) {
      out += kHex[below(16)];
    }
    return out;
  }
  template <std::size_t N>
  std::string_view pick(const std::string_view (&items)[N]) {
    return items[below(N)];
  }

 private:
  std::uint64_t state_ = 0x5EED0F0E11D0C0DEu;
};

std::string console_url(Sequence& seq) {
  const std::string origin(tolvan::console_origin);
  static constexpr std::string_view kTabs[] = {"chat", "files", "screen", "info", "notes"};
  switch (seq.below(8)) {
    case 0:
      return origin + "/";
    case 1:
      return origin + "/__native/check-for-updates";
    case 2:
      return origin + "/session/" + seq.hex(6) + "/files";
    case 3:
      return origin + "/session/" + seq.hex(8) + "-" + seq.hex(4) + "-" + seq.hex(4) + "-" +
             seq.hex(4) + "-" + seq.hex(12) + "/view?tab=" + std::string(seq.pick(kTabs)) +
             "&quality=high";
    case 4:
      return "https://" + std::string(tolvan::release_host) + "/native/stable/releases/0.1." +
             std::to_string(seq.below(90)) + "/windows/TolvanSupport_0.1." +
             std::to_string(seq.below(90)) + "_x64-setup.exe";
    case 5:
      return "https://" + std::string(tolvan::release_host) + "/native/stable/latest.json";
    default:
      return origin + "/session/" + seq.hex(6) + "/view?tab=" + std::string(seq.pick(kTabs)) +
             "#m-" + std::to_string(seq.below(5000));
  }
}

std::string deep_link(Sequence& seq) {
  switch (seq.below(4)) {
    case 0:
      return "tolvansupport://auth/callback?error=access_denied&state=" + seq.hex(8);
    case 1:
      return "tolvansupport://auth/callback?code=" + seq.hex(32);
    default:
      return "tolvansupport://auth/callback?code=" + seq.hex(8) + "-" + seq.hex(4) + "-" +
             seq.hex(4) + "-" + seq.hex(4) + "-" + seq.hex(12) + "&state=" + seq.hex(16);
  }
}

std::string ipv4(Sequence& seq) {
  return std::to_string(seq.below(224) + 1) + "." + std::to_string(seq.below(256)) + "." +
         std::to_string(seq.below(256)) + "." + std::to_string(seq.below(255) + 1);
}

std::string other_url(Sequence& seq) {
  static constexpr std::string_view kSites[] = {
      "https://www.example.com",  "https://docs.example.org",   "https://login.example.net",
      "https://cdn.example.com",  "https://api.example.io",     "http://intranet.example.lan",
      "https://support.example.", "https://mail.example.co.uk",
  };
  static constexpr std::string_view kWords[] = {"remote", "support", "printer", "driver", "vpn",
                                                "error",  "update",  "ticket",  "help"};
  const std::string site(seq.pick(kSites));
  const std::string word(seq.pick(kWords));
  switch (seq.below(16)) {
    case 0:
    case 1:
      return site + "/search?q=" + word + "+" + std::string(seq.pick(kWords)) + "&hl=en";
    case 2:
      return site + "/" + word + "/" + seq.hex(5) + ".html#top";
    case 3:
      return "https://login.example.com/oauth2/authorize?client_id=desktop&redirect_uri="
             "tolvansupport%3A%2F%2Fauth%2Fcallback&response_type=code&state=" +
             seq.hex(16);
    case 4:
      return "http://" + ipv4(seq) + ":" + std::to_string(1024 + seq.below(60000)) + "/api/" + word;
    case 5:
      return "http://" + ipv4(seq) + "/";
    case 6:
      return site + "/search?q=" + word + " " + std::string(seq.pick(kWords)) + "&page=2";
    case 7:
      return "HTTPS://WWW.Example.COM:443/" + word + "/../" + word + "/./Index.html?x=1";
    case 8:
      return "https://b\xC3\xBC"
             "cher.example/" +
             word;
    case 9:
      return "http://[2001:db8::" + seq.hex(4) + "]:8080/" + word;
    case 10:
      return "https://user:" + seq.hex(6) + "@files.example.com/" + word;
    case 11:
      return "file:///C:/Users/tech/AppData/Local/Temp/tolvansupport-update-" + seq.hex(10) +
             ".exe";
    case 12:
      return "mailto:" + word + "@example.com";
    case 13:
      return site + "/a/b/../" + word + "/%7Euser/p%20q";
    default:
      return site + "/" + word + "?ref=" + seq.hex(6);
  }
}

// The shares of the mix: about two thirds console pages and downloads, one in six deep links,
// the rest from elsewhere.
std::vector<std::string> realistic_mix() {
  constexpr int kSize = 10000;
  Sequence seq;
  std::vector<std::string> urls;
  urls.reserve(kSize);
  for (int i = 0; i < kSize; ++i) {
    const std::uint32_t roll = seq.below(100);
    urls.push_back(roll < 66 ? console_url(seq) : roll < 82 ? deep_link(seq) : other_url(seq));
  }
  return urls;
}

Group group_of(std::string_view input) {
  const fw::Result<Url> url = Url::parse(input);
  if (!url.ok()) {
    return kRest;
  }
  if (url->scheme() == "tolvansupport" && url->has_host()) {
    return kDeepLink;
  }
  if (url->scheme() == "https" &&
      (url->hostname() == tolvan::console_host || url->hostname() == tolvan::release_host)) {
    return kConsole;
  }
  return kRest;
}

const std::vector<std::string>& mix() {
  static const std::vector<std::string> urls = realistic_mix();
  return urls;
}

std::vector<std::string> mix_group(Group group) {
  std::vector<std::string> out;
  for (const std::string& url : mix()) {
    if (group_of(url) == group) {
      out.push_back(url);
    }
  }
  return out;
}

void parse_all(benchmark::State& state, const std::vector<std::string>& urls) {
  for (auto _ : state) {
    for (const std::string& input : urls) {
      auto url = Url::parse(input);
      benchmark::DoNotOptimize(url);
    }
  }
  // Seconds per URL, printed with an SI prefix ("250n" is 250 ns).
  state.counters["per_url"] = benchmark::Counter(
      static_cast<double>(urls.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RealisticMix(benchmark::State& state) {
  parse_all(state, mix());
}
void BM_ConsoleUrls(benchmark::State& state) {
  static const std::vector<std::string> urls = mix_group(kConsole);
  parse_all(state, urls);
}
void BM_DeepLinks(benchmark::State& state) {
  static const std::vector<std::string> urls = mix_group(kDeepLink);
  parse_all(state, urls);
}
void BM_Rest(benchmark::State& state) {
  static const std::vector<std::string> urls = mix_group(kRest);
  parse_all(state, urls);
}

void BM_RelativeAgainstConsoleBase(benchmark::State& state) {
  const Url base = Url::parse(std::string(tolvan::console_origin) + "/session/8f3a2c/view").value();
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

BENCHMARK(BM_RealisticMix);
BENCHMARK(BM_ConsoleUrls);
BENCHMARK(BM_DeepLinks);
BENCHMARK(BM_Rest);
BENCHMARK(BM_RelativeAgainstConsoleBase);
BENCHMARK(BM_FormUrlencoded);

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double mean(const std::vector<double>& values) {
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// Each URL is parsed in batches, round after round over the whole file; a URL's cost is its
// median batch time per parse. The table gives the median and the mean of those costs; the mean
// is what a stream of such URLs costs.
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
  constexpr int kRounds = 21;
  constexpr int kBatch = 16;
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
  std::printf("%-10s %6s %10s %10s\n", "group", "URLs", "median ns", "mean ns");
  std::printf("%-10s %6zu %10.1f %10.1f\n", "all", all.size(), median(all), mean(all));
  for (int g = 0; g < kGroups; ++g) {
    if (!by_group[g].empty()) {
      std::printf("%-10s %6zu %10.1f %10.1f\n", kGroupNames[g], by_group[g].size(),
                  median(by_group[g]), mean(by_group[g]));
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--file") {
    return run_file(argv[2]);
  }
  if (argc == 2 && std::string_view(argv[1]) == "--print-mix") {
    for (const std::string& url : mix()) {
      std::printf("%s\n", url.c_str());
    }
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
