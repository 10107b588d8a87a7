// The conversion run started with F2: the status field, the run itself and
// the output size field of the main screen.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <string>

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
  // Read-only: a listing the user made read-only still shows its size.
  std::snprintf(st.OutputfileLength, sizeof st.OutputfileLength, "%" PRId64 " byte",
                FileLength(SystemPath(st.Outputfile), false));
  scr.PutString(15, 10, st.OutputfileLength, 7, 12, kMainPage);
}

}  // namespace terevox
