/*
 * Table tests of status_error and reason_phrase, covering where failing statuses begin and end.
 */
#include "framework/http/status_error.h"

#include <gtest/gtest.h>

namespace fw::http {
namespace {

TEST(StatusError, FailingStatusesNameTheirSideCodeAndReason) {
  struct Case {
    int status;
    std::optional<std::string> error;
  };
  // The rows sit on each boundary. 399 and 600 give no error, 400 to 499 are client errors and 500
  // to 599 are server errors. Codes without a phrase still fail, with the placeholder.
  const Case cases[] = {
      {200, std::nullopt},
      {302, std::nullopt},
      {304, std::nullopt},
      {399, std::nullopt},
      {400, "HTTP status client error (400 Bad Request) for url (https://h/p)"},
      {404, "HTTP status client error (404 Not Found) for url (https://h/p)"},
      {499, "HTTP status client error (499 <unknown status code>) for url (https://h/p)"},
      {500, "HTTP status server error (500 Internal Server Error) for url (https://h/p)"},
      {503, "HTTP status server error (503 Service Unavailable) for url (https://h/p)"},
      {599, "HTTP status server error (599 <unknown status code>) for url (https://h/p)"},
      {600, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(status_error(c.status, "https://h/p"), c.error) << c.status;
  }
}

TEST(StatusError, ReasonPhrases) {
  EXPECT_EQ(reason_phrase(200), "OK");
  EXPECT_EQ(reason_phrase(418), "I'm a teapot");
  EXPECT_EQ(reason_phrase(511), "Network Authentication Required");
  // 299 lies in the success range yet has no standard phrase.
  EXPECT_EQ(reason_phrase(299), "<unknown status code>");
}

}  // namespace
}  // namespace fw::http
