#pragma once

#include <mutex>

namespace fw::posix {

// A shared library that the process opens on the first call of one of its functions instead of at
// start, so that the dynamic loader neither maps nor relocates it on the way to the first window.
// Any thread may call; the library is opened once. A library or function that cannot be found ends
// the process with the message and exit code of the dynamic loader's own start-up failure, since
// the program cannot go on without it either way.
class OnDemandLibrary {
 public:
  explicit OnDemandLibrary(const char* soname) : soname_(soname) {}
  OnDemandLibrary(const OnDemandLibrary&) = delete;
  OnDemandLibrary& operator=(const OnDemandLibrary&) = delete;

  // The library's function `name`, of the type `Function` that its header declares.
  template <class Function>
  Function* function(const char* name) {
    return reinterpret_cast<Function*>(address_of(name));
  }

 private:
  void* address_of(const char* name);

  const char* soname_;
  std::mutex opening_;
  void* handle_ = nullptr;
};

}  // namespace fw::posix
