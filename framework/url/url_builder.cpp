/*
 * Serializes a URL record into a Url in one pass, noting the offset of each boundary as text is
 * appended, so the accessors can slice href_ later without parsing it again. serialized_size_bound
 * gives an upper bound on the length; it is used here to reserve the string and, by the parser, to
 * refuse records too long for 32-bit offsets.
 */
#include <string>

#include "framework/url/url_record.h"

namespace fw::url {
namespace {

std::uint32_t offset(const std::string& s) {
  return static_cast<std::uint32_t>(s.size());
}

}  // namespace

std::size_t UrlBuilder::serialized_size_bound(const UrlRecord& record) {
  // The +1 is the ":" after the scheme, and the +2 covers the "/." that build may put before the
  // path.
  std::size_t size = record.scheme.size() + 1 + record.path.size() + 2;
  if (record.host) {
    // This adds "//", the credentials with their ":" and "@", the host, and 6 for ":" plus up to
    // five port digits (65535).
    size += 2 + record.username.size() + record.password.size() + 2 +
            record.host->serialized.size() + 6;
  }
  size += record.query ? record.query->size() + 1 : 0;
  size += record.fragment ? record.fragment->size() + 1 : 0;
  return size;
}

// URL Standard #concept-url-serializer
Url UrlBuilder::build(const UrlRecord& record) {
  Url url;
  std::string& href = url.href_;
  href.reserve(serialized_size_bound(record));

  href += record.scheme;
  // scheme_end_ points at the ":", so scheme() leaves it out.
  url.scheme_end_ = offset(href);
  href += ':';
  if (record.host) {
    href += "//";
    href += record.username;
    // username_end_ is taken before any ":", so password() finds the password between this offset
    // and host_start_.
    url.username_end_ = offset(href);
    if (!record.password.empty()) {
      href += ':';
      href += record.password;
    }
    if (!record.username.empty() || !record.password.empty()) {
      href += '@';
    }
    url.host_start_ = offset(href);
    href += record.host->serialized;
    url.host_end_ = offset(href);
    if (record.port) {
      href += ':';
      href += std::to_string(*record.port);
    }
    url.host_kind_ = record.host->kind;
  } else {
    // With no host, the credential and host offsets all equal the end of "scheme:", so hostname()
    // comes out empty.
    url.username_end_ = url.host_start_ = url.host_end_ = offset(href);
    // Without a host, a path starting with an empty segment would read back as an authority.
    if (!record.opaque_path && record.path.starts_with("//")) {
      href += "/.";
    }
  }
  url.port_ = record.port;
  // path_start_ is taken after any "/.", so path() still returns the record's path. Scheme
  // "web+demo" with path "//x" gives href "web+demo:/.//x" and path() "//x".
  url.path_start_ = offset(href);
  href += record.path;
  url.opaque_path_ = record.opaque_path;
  url.query_start_ = Url::kAbsent;
  if (record.query) {
    // These offsets point at the "?" and "#" themselves; query() and fragment() skip one byte.
    url.query_start_ = offset(href);
    href += '?';
    href += *record.query;
  }
  url.fragment_start_ = Url::kAbsent;
  if (record.fragment) {
    url.fragment_start_ = offset(href);
    href += '#';
    href += *record.fragment;
  }
  return url;
}

}  // namespace fw::url
