#include "base/shared_library.h"

#include <dlfcn.h>

namespace terevox {

SharedLibrary::SharedLibrary(const char* soname) {
  // Every call at once: a missing one is found here, not in the middle of a
  // picture.
  handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* why = dlerror();
    error_ = why != nullptr ? why : std::string(soname) + ": cannot be loaded";
  }
}

void* SharedLibrary::Address(const char* name) {
  if (handle_ == nullptr) return nullptr;
  dlerror();
  void* address = dlsym(handle_, name);
  if (address == nullptr && error_.empty()) {
    const char* why = dlerror();
    error_ = why != nullptr ? why : std::string(name) + ": not found";
  }
  return address;
}

}  // namespace terevox
