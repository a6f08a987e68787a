#include "device/shared_library.h"

#include <dlfcn.h>

SHARED_LIBRARY::SHARED_LIBRARY(const char* file) : file_(file) {
  // Local: the library's names stay out of the way of everything loaded later.
  handle_ = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) Fail(dlerror());
}

// An unversioned lookup finds a symbol's default version, the one the
// static linker would have bound to.
void* SHARED_LIBRARY::Find(const char* name) {
  if (!Loaded()) return nullptr;
  dlerror();
  void* address = dlsym(handle_, name);
  if (!address) {
    const char* reason = dlerror();
    Fail(reason ? reason : (std::string(name) + ": no address").c_str());
  }
  return address;
}

void SHARED_LIBRARY::Fail(const char* reason) {
  if (!failure_.empty()) return;
  failure_ = file_ + " could not be loaded: " + (reason ? reason : "unknown reason");
}
