/*
 * Checks ResponseHead by feeding each case's lines in order through head_of. It then compares
 * completion, status, the fields as name and value pairs, and the announced length.
 */
#include "framework/http/response_head.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fw::http {
namespace {

// One table row: the lines to feed and what the head must report after them. headers holds the
// field names exactly as sent.
struct HeadCase {
  const char* name;
  std::vector<std::string> lines;
  bool complete;
  int status;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::uint64_t> announced;
};

ResponseHead head_of(const std::vector<std::string>& lines) {
  ResponseHead head;
  for (const std::string& line : lines) {
    head.add_line(line);
  }
  return head;
}

TEST(ResponseHead, FromItsLines) {
  // kMax is 18446744073709551615, so the largest valid length and the 20-digit one above it both
  // come out as kMax.
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  // The rows fix the parsing rules. A line may end in \r\n or \n, and values lose their
  // surrounding spaces and tabs. Field names keep their case while Content-Length matches in any
  // case. A 1xx head and its fields are dropped when the next status line comes, and a 1xx alone
  // leaves its status but no complete head. A four-digit code leaves status 0 and the head never
  // complete.
  const HeadCase cases[] = {
      {"NothingYet", {}, false, 0, {}, std::nullopt},
      {"StatusLineOnly", {"HTTP/1.1 200 OK\r\n"}, false, 200, {}, std::nullopt},
      {"Complete",
       {"HTTP/1.1 200 OK\r\n", "Content-Length: 12\r\n", "X-A:  spaced value \t\r\n", "\r\n"},
       true,
       200,
       {{"Content-Length", "12"}, {"X-A", "spaced value"}},
       12},
      {"BareLineFeeds",
       {"HTTP/1.1 404 Not Found\n", "content-length:0\n", "\n"},
       true,
       404,
       {{"content-length", "0"}},
       0},
      {"NoReasonPhrase", {"HTTP/1.1 204\r\n", "\r\n"}, true, 204, {}, std::nullopt},
      {"InterimAnswerDropped",
       {"HTTP/1.1 100 Continue\r\n", "X-Early: 1\r\n", "\r\n", "HTTP/1.1 302 Found\r\n",
        "Location: /x\r\n", "\r\n"},
       true,
       302,
       {{"Location", "/x"}},
       std::nullopt},
      {"InterimAnswerAloneIsNoHead",
       {"HTTP/1.1 103 Early Hints\r\n", "\r\n"},
       false,
       103,
       {},
       std::nullopt},
      {"FieldWithoutColon",
       {"HTTP/1.1 200 OK\r\n", "odd\r\n", "\r\n"},
       true,
       200,
       {{"odd", ""}},
       std::nullopt},
      {"ChunkedBodyAnnouncesNoLength",
       {"HTTP/1.1 200 OK\r\n", "Content-Length: 5\r\n", "Transfer-Encoding: chunked\r\n", "\r\n"},
       true,
       200,
       {{"Content-Length", "5"}, {"Transfer-Encoding", "chunked"}},
       std::nullopt},
      {"LengthNoNumber",
       {"HTTP/1.1 200 OK\r\n", "Content-Length: 5x\r\n", "\r\n"},
       true,
       200,
       {{"Content-Length", "5x"}},
       std::nullopt},
      {"FirstLengthCounts",
       {"HTTP/1.1 200 OK\r\n", "Content-Length: 7\r\n", "Content-Length: 9\r\n", "\r\n"},
       true,
       200,
       {{"Content-Length", "7"}, {"Content-Length", "9"}},
       7},
      {"LengthSaturates",
       {"HTTP/1.1 200 OK\r\n", "Content-Length: 99999999999999999999\r\n"},
       false,
       200,
       {{"Content-Length", "99999999999999999999"}},
       kMax},
      {"LargestLength",
       {"HTTP/1.1 200 OK\r\n", "Content-Length: 18446744073709551615\r\n"},
       false,
       200,
       {{"Content-Length", "18446744073709551615"}},
       kMax},
      {"TwoGibibytes",
       {"HTTP/1.1 200 OK\r\n", "CONTENT-LENGTH: 2147483648\r\n"},
       false,
       200,
       {{"CONTENT-LENGTH", "2147483648"}},
       2147483648u},
      {"MalformedStatus", {"HTTP/1.1 2000 OK\r\n", "\r\n"}, false, 0, {}, std::nullopt},
  };
  // Every expectation names its case, so one failing row does not hide the others.
  for (const HeadCase& c : cases) {
    const ResponseHead head = head_of(c.lines);
    EXPECT_EQ(head.complete(), c.complete) << c.name;
    EXPECT_EQ(head.status(), c.status) << c.name;
    std::vector<std::pair<std::string, std::string>> headers;
    for (const Header& h : head.headers()) {
      headers.emplace_back(h.name, h.value);
    }
    EXPECT_EQ(headers, c.headers) << c.name;
    EXPECT_EQ(head.announced_length(), c.announced) << c.name;
  }
}

}  // namespace
}  // namespace fw::http
