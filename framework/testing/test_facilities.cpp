/*
 * Implements the in-memory facilities of the test back end. The clipboard keeps either text or an
 * image in shared contents. Dialogs wait in a list until the test answers them by index. The
 * opener and the deep-link facility only record what they are asked, and the launch relay forwards
 * later launches to the running app through the event loop.
 */
#include "framework/testing/test_facilities.h"

#include <chrono>
#include <thread>

#include "framework/app/main_thread.h"

namespace fw::testing {

using namespace std::chrono_literals;

app::ClipboardResult<app::ClipboardImage> MemoryClipboard::get_image(
    const app::ImageSizeCheck& check) {
  std::lock_guard lock(contents_->mutex);
  if (!contents_->image)
    return app::ClipboardError{app::ClipboardErrorKind::kContentNotAvailable, {}};
  // The caller's size check runs before the image is copied out, and its error text becomes the
  // refusal's detail.
  if (auto judged = check(contents_->image->width, contents_->image->height); !judged)
    return app::ClipboardError{app::ClipboardErrorKind::kImageRefused, judged.error()};
  return *contents_->image;
}

app::ClipboardResult<std::string> MemoryClipboard::get_text() {
  std::lock_guard lock(contents_->mutex);
  if (!contents_->text)
    return app::ClipboardError{app::ClipboardErrorKind::kContentNotAvailable, {}};
  return *contents_->text;
}

app::ClipboardResult<void> MemoryClipboard::set_text(std::string text) {
  std::lock_guard lock(contents_->mutex);
  contents_->text = std::move(text);
  // Setting text drops any image, just as set_image drops text, so the clipboard holds one kind of
  // content at a time.
  contents_->image.reset();
  return {};
}

app::ClipboardResult<void> MemoryClipboard::set_image(app::ClipboardImage image) {
  std::lock_guard lock(contents_->mutex);
  contents_->image = std::move(image);
  contents_->text.reset();
  return {};
}

void HeldDialogs::show(app::MessageDialog dialog, std::function<void(bool)> on_answer) {
  std::lock_guard lock(mutex_);
  shown_.push_back({std::move(dialog), std::move(on_answer)});
  changed_.notify_all();
}

app::MessageDialog HeldDialogs::wait_for(std::size_t index) {
  std::unique_lock lock(mutex_);
  // After ten seconds it returns a placeholder dialog instead of failing, so the test's own
  // assertion on the title reports the miss.
  if (!changed_.wait_for(lock, 10s, [&] { return shown_.size() > index; }))
    return {"(no dialog shown)", "", app::MessageDialog::Kind::Info, std::nullopt};
  return shown_[index].dialog;
}

std::size_t HeldDialogs::count() {
  std::lock_guard lock(mutex_);
  return shown_.size();
}

void HeldDialogs::answer(std::size_t index, app::DialogAnswer answer) {
  // Waiting first lets a test answer a dialog that is still about to be shown. After a timeout,
  // the index check below returns without calling anything.
  wait_for(index);
  std::function<void(bool)> callback;
  bool accepted = false;
  {
    std::lock_guard lock(mutex_);
    if (index >= shown_.size())
      return;
    // The callback is moved out under the lock and called after the lock is released, so it can
    // show another dialog without deadlocking.
    callback = std::move(shown_[index].on_answer);
    accepted = app::is_accepted(shown_[index].dialog, answer);
  }
  if (callback)
    std::thread([&] { callback(accepted); }).join();
}

void HeldDialogs::press(std::size_t index, std::string label) {
  answer(index, {app::DialogAnswer::Kind::Custom, std::move(label)});
}

void HeldDialogs::close(std::size_t index) {
  answer(index, {app::DialogAnswer::Kind::Closed, {}});
}

Result<void> RecordingOpener::open_url(const std::string& url) {
  std::lock_guard lock(mutex_);
  opened_.push_back(url);
  return success();
}

std::vector<std::string> RecordingOpener::opened() {
  std::lock_guard lock(mutex_);
  return opened_;
}

Result<void> LaunchRelay::initialize(app::App& app) {
  app_ = app.weak();
  return success();
}

void LaunchRelay::hand_over(std::vector<std::string> args, std::string cwd) {
  // Does nothing before initialize has captured the app, or after give_up.
  if (!app_ || given_up_)
    return;
  // The handler and integration are copied into the job, so the job does not reach back into the
  // relay when it runs on the loop.
  app::post_to_main([app = *app_, handler = handler_, deep_link = deep_link_,
                     args = std::move(args), cwd = std::move(cwd)]() mutable {
    app::deliver_later_launch(app, handler, deep_link, std::move(args), std::move(cwd));
  });
}

Result<void> TestDeepLink::register_all() {
  ++registrations_;
  return success();
}

}  // namespace fw::testing
