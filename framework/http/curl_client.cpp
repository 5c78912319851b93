// The HTTPS client on libcurl: one easy handle driven through a multi handle by the calling
// thread, so the exchange can stop between the response head and the body.
#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "framework/http/bounded_body.h"
#include "framework/http/client.h"
#include "framework/http/response_head.h"
#include "framework/http/status_error.h"
#include "framework/url/url.h"

namespace fw::http {
namespace detail {
namespace {

// Bytes libcurl reads from the connection at a time, and so the largest piece a sink gets. Over
// TLS each read returns one record, 16 KiB at most, so a larger buffer would only cost memory.
constexpr long kReceiveBufferSize = 16 * 1024;

// Runs libcurl's global initialisation once per process, guarded by call_once so concurrent first
// clients do not race. A failed init is remembered, and every later create then fails with
// "builder error".
bool curl_ready() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ready;
}

// Deleters so the unique_ptr members below release handles and header lists through libcurl's own
// cleanup functions.
struct EasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiCleanup {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListCleanup {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

Error builder_error() {
  return fail("builder error");
}

}  // namespace

// One exchange: the easy handle, the multi handle that drives it, and what has arrived so far.
// Move-free: callbacks hold its address.
class Transfer {
 public:
  static Result<std::shared_ptr<Transfer>> create(const ClientOptions& options) {
    // libcurl takes a time-out of 0 for none at all.
    if (!curl_ready() || options.timeout <= std::chrono::milliseconds::zero()) {
      return builder_error();
    }
    auto transfer = std::shared_ptr<Transfer>(new Transfer);
    // Checks both handles because libcurl's init calls can return null, then applies every option;
    // any of these failing gives "builder error".
    if (!transfer->easy_ || !transfer->multi_ || !transfer->configure(options)) {
      return builder_error();
    }
    return transfer;
  }

  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() { detach(); }

  Result<void> send(std::string_view url_text, std::span<const Header> headers) {
    const auto url = url::Url::parse(url_text);
    if (!url || url->scheme() != "https") {
      return builder_error();
    }
    // Takes the previous exchange's handle off the multi handle, so that it can be added again
    // below, and clears what that exchange left in head_ and the flags.
    detach();
    reset_exchange(std::string(url->href()));
    // libcurl keeps only the pointer it is given for CURLOPT_HTTPHEADER, so the list is moved into
    // request_headers_ to stay alive while the transfer may send it.
    std::unique_ptr<curl_slist, ListCleanup> list;
    for (const Header& header : headers) {
      const std::string line = header.name + ": " + header.value;
      curl_slist* longer = curl_slist_append(list.get(), line.c_str());
      if (longer == nullptr) {
        return builder_error();
      }
      // curl_slist_append returns the head of the grown list, which is the same pointer once the
      // list is non-empty. Ownership is therefore released before reset, because resetting to the
      // same pointer would free the list still in use. When append fails it returns null and
      // leaves the old list for `list` to free.
      list.release();
      list.reset(longer);
    }
    request_headers_ = std::move(list);
    if (curl_easy_setopt(easy_.get(), CURLOPT_URL, url_.c_str()) != CURLE_OK ||
        curl_easy_setopt(easy_.get(), CURLOPT_HTTPHEADER, request_headers_.get()) != CURLE_OK ||
        curl_multi_add_handle(multi_.get(), easy_.get()) != CURLM_OK) {
      return builder_error();
    }
    attached_ = true;
    // Stops once the blank line after a final status has come; a body piece arriving meanwhile is
    // paused by body_piece and waits for read_body. If the transfer ends first, through a refused
    // connection, a TLS failure or the timeout, the head stays incomplete.
    drive([this] { return head_.complete(); });
    if (!head_.complete()) {
      return fail("error sending request for url (" + url_ + ")");
    }
    return success();
  }

  Result<void> read_body(const Response::Sink& sink) {
    // Set before unpausing, because resuming hands the paused piece straight to body_piece, which
    // needs the sink.
    sink_ = &sink;
    if (paused_) {
      paused_ = false;
      // Hands over what arrived with the head, before the transfer goes on.
      curl_easy_pause(easy_.get(), CURLPAUSE_CONT);
    }
    // The predicate never holds, so this runs until the transfer ends, successfully or not.
    drive([] { return false; });
    sink_ = nullptr;
    // Checked before result_: a sink error makes body_piece return 0, which libcurl reports as a
    // write error, and the sink's own error is the one to return.
    if (sink_error_) {
      return std::move(*sink_error_);
    }
    if (result_ != CURLE_OK) {
      return fail("error decoding response body");
    }
    return success();
  }

  const ResponseHead& head() const { return head_; }
  const std::string& url() const { return url_; }

 private:
  Transfer() : easy_(curl_easy_init()), multi_(curl_multi_init()) {}

  bool configure(const ClientOptions& options) {
    CURL* easy = easy_.get();
    // The SSL version combines a minimum of TLS 1.2 with libcurl's default maximum. NOSIGNAL keeps
    // libcurl from using signals for timeouts. `this` is registered as callback data, which is why
    // a Transfer must stay at one address.
    return curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1}) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_SSLVERSION,
                            long{CURL_SSLVERSION_TLSv1_2} | long{CURL_SSLVERSION_MAX_DEFAULT}) ==
               CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count())) ==
               CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferSize) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::on_header) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_HEADERDATA, this) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::on_body) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_WRITEDATA, this) == CURLE_OK;
  }

  void reset_exchange(std::string url) {
    url_ = std::move(url);
    head_ = ResponseHead();
    paused_ = false;
    done_ = false;
    result_ = CURLE_OK;
    sink_error_.reset();
  }

  void detach() {
    if (attached_) {
      curl_multi_remove_handle(multi_.get(), easy_.get());
      attached_ = false;
    }
  }

  // Runs the transfer on this thread until `enough` holds or the transfer has ended.
  template <class Predicate>
  void drive(Predicate enough) {
    // Each round lets libcurl do what it can, collects finished transfers, then waits at most 1000
    // ms for socket activity. The overall deadline is enforced by libcurl through
    // CURLOPT_TIMEOUT_MS and arrives as a done message.
    while (!done_ && !enough()) {
      int running = 0;
      if (curl_multi_perform(multi_.get(), &running) != CURLM_OK) {
        // A multi-handle failure is recorded as CURLE_FAILED_INIT, so send reports an incomplete
        // head and read_body reports "error decoding response body".
        finish(CURLE_FAILED_INIT);
        return;
      }
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi_.get(), &queued)) {
        if (message->msg == CURLMSG_DONE) {
          finish(message->data.result);
        }
      }
      if (!done_ && !enough()) {
        curl_multi_poll(multi_.get(), nullptr, 0, 1000, nullptr);
      }
    }
  }

  void finish(CURLcode result) {
    done_ = true;
    result_ = result;
  }

  // Called once per header line, status line and final blank line included, with the line ending
  // still attached. The size argument is always 1, so `length` is the byte count; returning it
  // accepts the line.
  static size_t on_header(char* data, size_t, size_t length, void* self) {
    static_cast<Transfer*>(self)->head_.add_line(std::string_view(data, length));
    return length;
  }

  static size_t on_body(char* data, size_t, size_t length, void* self) {
    return static_cast<Transfer*>(self)->body_piece(data, length);
  }

  size_t body_piece(const char* data, size_t length) {
    // Returning CURL_WRITEFUNC_PAUSE makes libcurl keep this piece and deliver it again after
    // curl_easy_pause with CURLPAUSE_CONT.
    if (sink_ == nullptr) {
      // The head has just arrived and nobody reads the body yet: curl keeps this piece.
      paused_ = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    auto taken = (*sink_)(std::span<const char>(data, length));
    if (!taken) {
      sink_error_ = std::move(taken).take_error();
      return 0;  // ends the transfer
    }
    return length;
  }

  std::unique_ptr<CURL, EasyCleanup> easy_;
  std::unique_ptr<CURLM, MultiCleanup> multi_;
  std::unique_ptr<curl_slist, ListCleanup> request_headers_;
  bool attached_ = false;

  std::string url_;
  ResponseHead head_;
  bool paused_ = false;
  bool done_ = false;
  CURLcode result_ = CURLE_OK;
  const Response::Sink* sink_ = nullptr;
  std::optional<Error> sink_error_;
};

}  // namespace detail

Result<Client> Client::build(ClientOptions options) {
  FW_TRY(auto transfer, detail::Transfer::create(options));
  return Client(std::move(transfer));
}

Client::Client(std::shared_ptr<detail::Transfer> transfer) : transfer_(std::move(transfer)) {}
Client::Client(Client&&) noexcept = default;
Client& Client::operator=(Client&&) noexcept = default;
Client::~Client() = default;

Result<Response> Client::get(std::string_view url, std::span<const Header> headers) {
  // The Response shares this client's Transfer, so the next get resets the head that an earlier
  // Response reads from.
  FW_CHECK(transfer_->send(url, headers));
  return Response(transfer_);
}

Response::Response(std::shared_ptr<detail::Transfer> transfer) : transfer_(std::move(transfer)) {}
Response::Response(Response&&) noexcept = default;
Response& Response::operator=(Response&&) noexcept = default;
Response::~Response() = default;

int Response::status() const {
  return transfer_->head().status();
}

const std::vector<Header>& Response::headers() const {
  return transfer_->head().headers();
}

const std::string& Response::url() const {
  return transfer_->url();
}

Result<void> Response::error_for_status() const {
  if (auto error = status_error(status(), url())) {
    return fail(std::move(*error));
  }
  return success();
}

Result<std::string> Response::text(std::size_t limit) {
  // A Content-Length above `limit` fails here before any body is read. Otherwise each piece goes
  // through BoundedBody::add, whose error ends the transfer and comes back unchanged from
  // read_body.
  FW_TRY(auto body, BoundedBody::start(transfer_->head().announced_length(), limit));
  FW_CHECK(read_body([&body](std::span<const char> piece) { return body.add(piece); }));
  return std::move(body).take();
}

Result<void> Response::read_body(const Sink& sink) {
  return transfer_->read_body(sink);
}

}  // namespace fw::http
