#pragma once

#include <string>
#include <string_view>

#include "framework/app/app.h"
#include "framework/app/facility.h"
#include "framework/app/opener.h"
#include "framework/ipc/facility_scripts.h"

namespace fw::gtk {

// Opens URLs with the user's default handler of their scheme as GIO finds it (desktop entries
// and mimeapps.list). The URL travels as one argument; no shell is involved.
class OpenerFacility final : public app::Facility, public app::Opener {
 public:
  std::string_view name() const override { return "opener"; }
  Result<void> initialize(app::App&) override { return success(); }
  std::string_view page_script() const override { return ipc::opener_page_script(); }
  // The error's text is GIO's ("Operation not supported" when no handler is registered).
  Result<void> open_url(const std::string& url) override;
};

}  // namespace fw::gtk
