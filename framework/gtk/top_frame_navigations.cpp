/*
 * Keeps the latest 16 announced URLs in arrival order; take removes the first exact match, so one
 * announcement answers one question.
 */
#include "framework/gtk/top_frame_navigations.h"

#include <algorithm>

namespace fw::gtk {

void TopFrameNavigations::announce(std::string url) {
  if (announced_.size() == kept)
    announced_.pop_front();
  announced_.push_back(std::move(url));
}

bool TopFrameNavigations::take(std::string_view url) {
  auto found = std::find(announced_.begin(), announced_.end(), url);
  if (found == announced_.end())
    return false;
  announced_.erase(found);
  return true;
}

}  // namespace fw::gtk
