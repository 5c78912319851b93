// The libcurl functions that the HTTPS client calls, each forwarding to libcurl, which is opened on
// the first of them. The client runs only for update checks and downloads, long after start-up.

// Keeps curl.h from wrapping curl_easy_setopt and curl_easy_getinfo in type-checking macros, so
// that they can be defined here.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <cstdarg>

#include "framework/posix/on_demand/on_demand_library.h"

namespace {

fw::posix::OnDemandLibrary& libcurl() {
  static fw::posix::OnDemandLibrary library("libcurl.so.4");
  return library;
}

}  // namespace

// Each function is hidden from the dynamic symbol table, which the program exports: the program's
// own calls come here, while libcurl's calls of its own functions stay inside it.
extern "C" {

[[gnu::visibility("hidden")]] CURLcode curl_global_init(long flags) {
  static const auto real = libcurl().function<decltype(curl_global_init)>(__func__);
  return real(flags);
}

[[gnu::visibility("hidden")]] CURL* curl_easy_init() {
  static const auto real = libcurl().function<decltype(curl_easy_init)>(__func__);
  return real();
}

[[gnu::visibility("hidden")]] void curl_easy_cleanup(CURL* easy) {
  static const auto real = libcurl().function<decltype(curl_easy_cleanup)>(__func__);
  real(easy);
}

// curl.h puts an enumeration last before the variable arguments, which every ABI passes as the int
// it promotes to; libcurl's own definitions read their argument from it the same way.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif

// The one argument after the option is a long, a curl_off_t or a pointer (to data, to a function
// or to a blob); the option's number says which.
[[gnu::visibility("hidden")]] CURLcode curl_easy_setopt(CURL* easy, CURLoption option, ...) {
  static const auto real = libcurl().function<decltype(curl_easy_setopt)>(__func__);
  va_list arguments;
  va_start(arguments, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT)
    result = real(easy, option, va_arg(arguments, long));
  else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
    result = real(easy, option, va_arg(arguments, curl_off_t));
  else
    result = real(easy, option, va_arg(arguments, void*));
  va_end(arguments);
  return result;
}

// Every piece of information is written through the one pointer after its number.
[[gnu::visibility("hidden")]] CURLcode curl_easy_getinfo(CURL* easy, CURLINFO info, ...) {
  static const auto real = libcurl().function<decltype(curl_easy_getinfo)>(__func__);
  va_list arguments;
  va_start(arguments, info);
  const CURLcode result = real(easy, info, va_arg(arguments, void*));
  va_end(arguments);
  return result;
}

#if defined(__clang__)
#pragma clang diagnostic pop
#endif

[[gnu::visibility("hidden")]] CURLcode curl_easy_pause(CURL* easy, int bitmask) {
  static const auto real = libcurl().function<decltype(curl_easy_pause)>(__func__);
  return real(easy, bitmask);
}

[[gnu::visibility("hidden")]] CURLM* curl_multi_init() {
  static const auto real = libcurl().function<decltype(curl_multi_init)>(__func__);
  return real();
}

[[gnu::visibility("hidden")]] CURLMcode curl_multi_cleanup(CURLM* multi) {
  static const auto real = libcurl().function<decltype(curl_multi_cleanup)>(__func__);
  return real(multi);
}

[[gnu::visibility("hidden")]] CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) {
  static const auto real = libcurl().function<decltype(curl_multi_add_handle)>(__func__);
  return real(multi, easy);
}

[[gnu::visibility("hidden")]] CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) {
  static const auto real = libcurl().function<decltype(curl_multi_remove_handle)>(__func__);
  return real(multi, easy);
}

[[gnu::visibility("hidden")]] CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  static const auto real = libcurl().function<decltype(curl_multi_perform)>(__func__);
  return real(multi, running);
}

[[gnu::visibility("hidden")]] CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd* extra,
                                                        unsigned int extra_count, int timeout_ms,
                                                        int* ready) {
  static const auto real = libcurl().function<decltype(curl_multi_poll)>(__func__);
  return real(multi, extra, extra_count, timeout_ms, ready);
}

[[gnu::visibility("hidden")]] CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) {
  static const auto real = libcurl().function<decltype(curl_multi_info_read)>(__func__);
  return real(multi, queued);
}

[[gnu::visibility("hidden")]] curl_slist* curl_slist_append(curl_slist* list, const char* line) {
  static const auto real = libcurl().function<decltype(curl_slist_append)>(__func__);
  return real(list, line);
}

[[gnu::visibility("hidden")]] void curl_slist_free_all(curl_slist* list) {
  static const auto real = libcurl().function<decltype(curl_slist_free_all)>(__func__);
  real(list);
}

}  // extern "C"
