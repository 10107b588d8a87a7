// The conversion run started with F2: the status field, the run itself and
// the output size field of the main screen.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "app/terevox.h"
#include "engine/listing.h"
#include "engine/paths.h"

namespace terevox {

namespace {

constexpr int kMainPage = 0;

const char* FailureText(RunFailure failure) {
  switch (failure) {
    case RunFailure::kOpenInput:
    case RunFailure::kInputNotFile:
    case RunFailure::kReadInput: return "ERROR: can't open file.";
    case RunFailure::kSameFile:
    case RunFailure::kCreateOutput: return "ERROR: can't create file.";
    case RunFailure::kWriteOutput: return "ERROR: can't write file.";
    case RunFailure::kNone: break;
  }
  return nullptr;
}

// The size of an existing file, or -1 when it cannot be opened: the value
// the size query gives for a failed open.
long FileLength(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  long length = -1;
  struct stat sb {};
  if (fstat(fd, &sb) == 0) {
    if (S_ISREG(sb.st_mode)) {
      length = static_cast<long>(sb.st_size);
    } else {
      const off_t end = lseek(fd, 0, SEEK_END);
      length = end < 0 ? -1 : static_cast<long>(end);
    }
  }
  close(fd);
  return length;
}

}  // namespace

void Terevox::StartConverting() {
  ShowStatus(STATUS_WORKING);
  // The run reads no keys; show "working..." while it lasts.
  scr.platform().Present(scr.video());

  // Line 3 shows the name upper-cased on a copy: on this case-sensitive file
  // system Inputfile must keep the path as typed for the next run.
  const RunResult result =
      ConvertFile(st, SystemPath(st.Inputfile), SystemPath(st.Outputfile), st.Inputfile, TodayForListing());
  if (!result.ok()) {
    scr.platform().RecordError(result.error_number);
    scr.DrawMsgBox(FailureText(result.failure), MSGBOX_ERROR);
  }

  ShowOutputFileSize();
  ShowStatus(STATUS_READY);
}

void Terevox::ShowStatus(int8_t ART) {
  scr.PutC(69, 22, ' ', 1, 1, 10, kMainPage);
  if (ART == STATUS_READY) scr.PutString(71, 22, "ready...", 1, 4, kMainPage);
  if (ART == STATUS_WORKING) scr.PutString(69, 22, "working...", 1, 132, kMainPage);
}

void Terevox::ShowOutputFileSize() {
  scr.PutC(15, 10, ' ', 7, 12, 19, kMainPage);
  // No output chosen yet (F2 before F4): no file, so no size to show.
  if (st.Outputfile[0] == '\0') {
    st.OutputfileLength[0] = '\0';
    return;
  }
  std::snprintf(st.OutputfileLength, sizeof st.OutputfileLength, "%ld byte", FileLength(SystemPath(st.Outputfile)));
  scr.PutString(15, 10, st.OutputfileLength, 7, 12, kMainPage);
}

}  // namespace terevox
