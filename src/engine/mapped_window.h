// Output written through shared mappings of a file, a window at a time, by
// several threads at once: the pages are then allocated by the page faults
// of all of them in parallel, where a write takes them one at a time under
// the file's lock. A page the file system cannot give (it filled up, or the
// file was cut under the mapping) comes as SIGBUS, which a window turns into
// an ordinary error.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>

namespace terevox {

// Catches the windows' SIGBUS for the length of a run (one run at a time in
// a program). One made within another leaves the outer one in place.
class BusErrorCatch {
 public:
  BusErrorCatch();
  ~BusErrorCatch();
  BusErrorCatch(const BusErrorCatch&) = delete;
  BusErrorCatch& operator=(const BusErrorCatch&) = delete;
  bool installed() const { return installed_; }

 private:
  bool installed_ = false;
  bool owner_ = false;  // this one installed the handler and puts the old one back
};

// Maps the pages that cover [offset, offset + size) of `fd` (neighbouring
// windows may share a page, never a byte) and runs fill(at), `at` being
// where `offset` lies in them. While it runs, a page the file system cannot
// give is spare memory instead, and `lost` says afterwards that one was. The
// file must reach offset + size. False, without running fill, when the
// window cannot be mapped. Within a BusErrorCatch only.
bool FillMappedWindow(int fd, uint64_t offset, uint64_t size, const std::function<void(char*)>& fill, bool& lost);

}  // namespace terevox
