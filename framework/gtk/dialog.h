/*
 * The GTK dialog facility needs no setup; it pairs the shared dialog page script with message
 * dialogs that answer on another thread.
 */
#pragma once

#include "framework/app/dialog.h"
#include "framework/app/facility.h"
#include "framework/ipc/facility_scripts.h"

namespace fw::gtk {

class DialogFacility final : public app::Facility, public app::DialogFacility {
 public:
  std::string_view name() const override { return "dialog"; }
  Result<void> initialize(app::App&) override { return success(); }
  std::string_view page_script() const override { return ipc::dialog_page_script(); }
  void show(app::MessageDialog dialog, std::function<void(bool accepted)> on_answer) override;
};

}  // namespace fw::gtk
