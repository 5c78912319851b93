#pragma once

#include <ostream>
#include <string_view>

#include "framework/app/app.h"
#include "framework/app/opener.h"
#include "framework/url/url.h"
#include "native/desktop-auth/delivery.h"

namespace tolvan {

// Whether `url` is the console's sign-in start: https, the service domain or the console host,
// path "/api/auth/supabase/native-start" and a query pair scheme=`scheme`.
bool is_native_auth_start(const fw::url::Url& url, std::string_view scheme);

// Whether the form-urlencoded `query` has a pair named "scheme" whose decoded value is `scheme`.
bool has_scheme_pair(std::string_view query, std::string_view scheme);

// Hands the whole URL text to the system's default handler as one argument. When that fails, the
// page is first handed the "browser-open-failed" result through `deliver`, and then the failure
// is written to `err`.
void open_sign_in_in_browser(fw::app::Opener& opener, const fw::url::Url& url,
                             const DeliverNativeAuth& deliver, std::ostream& err);

// The same with the application's opener, delivering to its main window, reporting on stderr.
void open_sign_in_in_browser(const fw::app::App& app, const fw::url::Url& url);

}  // namespace tolvan
