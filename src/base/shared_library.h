// A C library opened when it is first needed, by its soname, so that a run
// that never needs it (a byte listing needs neither pictures nor a terminal)
// does not load it at start-up. Each user keeps a table of the calls it
// makes, written once as an X-macro, and binds it in a function-local
// constant, which loads the library on the first call:
//
//   #define PNG_CALLS(X) X(spng_ctx_new) X(spng_ctx_free)
//   struct PngCalls { PNG_CALLS(TEREVOX_LIBRARY_SLOT) };
//   static const LibraryCalls<PngCalls> png("libspng.so.0", [](SharedLibrary& library, PngCalls& calls) {
//     PNG_CALLS(TEREVOX_LIBRARY_BIND)   // library.Bind(calls.spng_ctx_new, "spng_ctx_new"); ...
//   });
//
// The library stays loaded for the rest of the process.
#pragma once

#include <cstring>
#include <string>

namespace terevox {

class SharedLibrary {
 public:
  explicit SharedLibrary(const char* soname);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Whether the library and every name bound so far were found.
  bool loaded() const { return error_.empty(); }
  // Why not, in the dynamic loader's words, which name the library:
  // "libspng.so.0: cannot open shared object file: No such file or directory".
  const std::string& error() const { return error_; }

  // Points `slot` (a pointer to a function or to data) at the library's
  // `name`; null when it is not there, and error() says so.
  template <class Pointer>
  void Bind(Pointer& slot, const char* name) {
    static_assert(sizeof(Pointer) == sizeof(void*));
    void* address = Address(name);
    std::memcpy(&slot, &address, sizeof slot);
  }

 private:
  void* Address(const char* name);
  void* handle_ = nullptr;
  std::string error_;
};

// A library with its table of calls, bound once by `bind`.
template <class Calls>
class LibraryCalls {
 public:
  LibraryCalls(const char* soname, void (*bind)(SharedLibrary&, Calls&)) : library_(soname) { bind(library_, calls_); }
  // The table, or null with `why` set when the library or a call is missing.
  const Calls* Get(std::string& why) const {
    if (library_.loaded()) return &calls_;
    why = library_.error();
    return nullptr;
  }

 private:
  SharedLibrary library_;
  Calls calls_;
};

// A table's member for `name` (a function or a variable of the library's
// header), and its binding; the member is named as in the header.
#define TEREVOX_LIBRARY_SLOT(name) decltype(&::name) name = nullptr;
#define TEREVOX_LIBRARY_BIND(name) library.Bind(calls.name, #name);

}  // namespace terevox
