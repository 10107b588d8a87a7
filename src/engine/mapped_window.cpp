#include "engine/mapped_window.h"

#include <atomic>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace terevox {

namespace {

// A page of a mapped window that the file system cannot give (it filled up
// after the run's check of the room, or the file was cut under the mapping)
// comes as SIGBUS to the worker touching it. The handler can reach nothing
// but globals: the faulting thread's window and its mark are its own
// (thread-local, in the initial TLS block so that the handler's access
// cannot allocate), the action it replaced is written before it is
// installed and only read while it is.
__attribute__((tls_model("initial-exec"))) thread_local char* t_window_begin = nullptr;
__attribute__((tls_model("initial-exec"))) thread_local char* t_window_end = nullptr;
__attribute__((tls_model("initial-exec"))) thread_local volatile sig_atomic_t t_window_faulted = 0;
struct sigaction g_previous_bus_action {};
long g_page_size = 4096;

void OnBusError(int sig, siginfo_t* info, void* context) {
  char* const at = static_cast<char*>(info->si_addr);
  if (at >= t_window_begin && at < t_window_end) {
    // Spare memory in place of the page, so that the formatting goes on to
    // the window's end; the worker sees the mark and fails the run. (mmap
    // is a bare system call on Linux, safe in a handler.)
    const uintptr_t page_mask = ~static_cast<uintptr_t>(g_page_size - 1);
    char* const page = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(at) & page_mask);
    if (mmap(page, static_cast<size_t>(g_page_size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
             -1, 0) != MAP_FAILED) {
      t_window_faulted = 1;
      return;
    }
  }
  // Not a window's page: whatever would have happened without the run.
  if ((g_previous_bus_action.sa_flags & SA_SIGINFO) != 0 && g_previous_bus_action.sa_sigaction != nullptr) {
    g_previous_bus_action.sa_sigaction(sig, info, context);
  } else if (g_previous_bus_action.sa_handler != SIG_DFL && g_previous_bus_action.sa_handler != SIG_IGN) {
    g_previous_bus_action.sa_handler(sig);
  } else {
    // The fault comes again on return and ends the program as it would.
    signal(SIGBUS, SIG_DFL);
  }
}

}  // namespace

BusErrorCatch::BusErrorCatch() {
  // Within a catch already (the safe write's, around a writer that sets up
  // its own): that one stays, and its previous action with it.
  struct sigaction current {};
  sigaction(SIGBUS, nullptr, &current);
  if ((current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == OnBusError) {
    installed_ = true;
    return;
  }
  g_page_size = sysconf(_SC_PAGESIZE);
  g_previous_bus_action = current;
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  installed_ = owner_ = sigaction(SIGBUS, &action, nullptr) == 0;
}

BusErrorCatch::~BusErrorCatch() {
  if (owner_) sigaction(SIGBUS, &g_previous_bus_action, nullptr);
}

bool FillMappedWindow(int fd, uint64_t offset, uint64_t size, const std::function<void(char*)>& fill, bool& lost) {
  const uint64_t page = static_cast<uint64_t>(g_page_size);
  const uint64_t start = offset / page * page;
  const size_t length = static_cast<size_t>(offset + size - start);
  void* const window = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(start));
  if (window == MAP_FAILED) return false;
  t_window_faulted = 0;
  t_window_begin = static_cast<char*>(window);
  t_window_end = t_window_begin + length;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  fill(t_window_begin + (offset - start));
  std::atomic_signal_fence(std::memory_order_seq_cst);
  t_window_begin = t_window_end = nullptr;
  munmap(window, length);
  lost = t_window_faulted != 0;
  return true;
}

}  // namespace terevox
