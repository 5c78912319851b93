/*
 * Opens the library under a mutex on the first lookup, so that threads racing on a first call open
 * it only once, then resolves each name with dlsym; a failure of either step prints the
 * loader-style message and exits with code 127.
 */
#include "framework/posix/on_demand/on_demand_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

namespace fw::posix {
namespace {

[[noreturn]] void cannot_load(const char* soname) {
  std::fprintf(stderr, "error while loading shared libraries: %s: %s\n", soname, dlerror());
  _exit(127);
}

}  // namespace

void* OnDemandLibrary::address_of(const char* name) {
  {
    std::lock_guard lock(opening_);
    if (!handle_) {
      handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
      if (!handle_)
        cannot_load(soname_);
    }
  }
  void* address = dlsym(handle_, name);
  if (!address)
    cannot_load(soname_);
  return address;
}

}  // namespace fw::posix
