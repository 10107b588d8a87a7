// The conversion run started with F2: the status field, the run itself and
// the output size field of the main screen.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "app/terevox.h"
#include "base/paths.h"
#include "engine/listing.h"

namespace terevox {

namespace {

constexpr int kMainPage = 0;

const char* FailureText(FileFailure failure) {
  switch (failure) {
    case FileFailure::kOpenInput:
    case FileFailure::kInputNotFile:
    case FileFailure::kReadInput: return "ERROR: can't open file.";
    case FileFailure::kSameFile:
    case FileFailure::kCreateOutput: return "ERROR: can't create file.";
    case FileFailure::kWriteOutput: return "ERROR: can't write file.";
    case FileFailure::kLength: return "ERROR: can't open file.";
    case FileFailure::kNone: break;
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
  ListingFiles files;
  files.input_path = SystemPath(st.Inputfile);
  files.output_path = SystemPath(st.Outputfile);
  const FileResult result = ConvertFile(st.options, files, st.Inputfile, TodayForListing());
  if (!result.ok()) scr.DrawMsgBox(FailureText(result.failure), MSGBOX_ERROR, result.error_number);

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
  // No output chosen yet (F2 before F4), or none there after a failed run:
  // no file, so no size to show.
  int64_t length = 0;
  if (st.Outputfile[0] == '\0' || !FileLength(SystemPath(st.Outputfile), length).ok()) {
    st.OutputfileLength[0] = '\0';
    return;
  }
  std::snprintf(st.OutputfileLength, sizeof st.OutputfileLength, "%" PRId64 " byte", length);
  scr.PutString(15, 10, st.OutputfileLength, 7, 12, kMainPage);
}

}  // namespace terevox
