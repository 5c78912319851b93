#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace fw::gtk {

// The engine asks about every navigation of a web view without saying which frame it is for.
// The top frame's own document announces each navigation it is about to start, and the window
// announces the loads it starts itself, both before the engine asks; a navigation nobody
// announced is a frame's (or was started from a frame of another origin).
class TopFrameNavigations {
 public:
  void announce(std::string url);
  // Whether a navigation to `url` was announced; the announcement is used up.
  bool take(std::string_view url);

 private:
  // Announced navigations that never reach the engine's question (a page may stop one before it
  // starts) must not pile up.
  static constexpr std::size_t kept = 16;
  std::deque<std::string> announced_;
};

}  // namespace fw::gtk
