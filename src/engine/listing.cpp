#include "engine/listing.h"

#include "engine/listing/parallel.h"
#include "engine/listing/plan.h"
#include "engine/safe_write.h"
#include "engine/writer.h"

namespace terevox {

FileResult WriteListing(const ListingOptions& options, ListingInput& input, int64_t length, ListingOutput& output,
                        InputName input_name, const ListingDate& date, RunObserver* observer,
                        const ListingPicture* picture) {
  // A picture's body lists its indices, not the file's bytes; packed, in
  // whole-file mode with a layout.
  const bool indices = picture != nullptr && (options.ConvertingMode == MODE_BLOCK || options.ListPixels == 1);
  std::vector<uint8_t> packed;
  std::string_view listed = indices ? picture->pixels : std::string_view();
  if (PictureLayout(options, picture) != nullptr) {
    const FileResult fault = PackPicture(options, *picture, packed);
    if (!fault.ok()) return fault;
    listed = {reinterpret_cast<const char*>(packed.data()), packed.size()};
  }
  MemoryInput pixels(listed);
  if (!RangeOf(options, BodyLength(options, length, picture)).fits) return {FileFailure::kPastEnd, 0};
  ShrinkWatch watched(input, length);
  ListingInput& body = indices ? static_cast<ListingInput&>(pixels) : watched;
  BufferedWriter out(output, observer);
  const FileResult result = WritePlan(ListingPlan(options, length, input_name, date, picture), body, out);
  if (!result.ok()) {
    out.Finish();  // keep what was written: the listing up to the failing read
    return result;
  }
  out.Finish();
  if (out.stopped()) return {FileFailure::kCancelled, ECANCELED};
  if (out.failed()) return {FileFailure::kWriteOutput, out.error()};
  if (watched.missing() > 0) {
    FileResult shrank{FileFailure::kInputShrank, EIO};
    shrank.missing = watched.missing();
    return shrank;
  }
  return {};
}

FileResult ConvertFile(const ListingOptions& options, const ListingFiles& files, InputName input_name,
                       const ListingDate& date, RunProgress* progress, const ListingPicture* picture) {
  OpenedInput in;
  FileResult result = OpenInput(files.input_path, files.input_rule, in);
  if (!result.ok()) return result;
  // Before the output is touched.
  if (!RangeOf(options, BodyLength(options, in.length, picture)).fits) return {FileFailure::kPastEnd, 0};
  SafeWriteTarget target;
  target.path = files.output_path;
  target.to_standard_output = files.to_standard_output;
  target.input_dev = in.dev;
  target.input_ino = in.ino;
  target.size = ListingSize(options, in.length, input_name, date, picture);
  target.wait_for_reader = files.wait_for_reader;
  const SafeWriteResult written = SafeWrite(target, [&](SafeOutput& out) {
    if (progress != nullptr) progress->Start(target.size);
    // Between buffers: an ending signal stops the run (its temporary file
    // must go), and so does the user's cancel.
    SignalWatch watch(out, progress);
    // A fresh file whose layout is known is written by several workers at
    // once; anything else, or when no worker can start, by the ordered
    // writer.
    const int asked = files.jobs > 0 ? files.jobs : DefaultWorkers();
    const int jobs = out.positional() ? PayingWorkers(asked, target.size, MapsBest(out.fd(), target.size)) : 1;
    bool parallel = false;
    if (jobs > 1 && ParallelListingFits(options, picture))
      result = ParallelListing(options, in.fd.get(), in.length, out.fd(), input_name, date, jobs, &watch, parallel,
                               ParallelOutput::kFastest, picture);
    if (!parallel) {
      FdInput input(in.fd.get());
      FdOutput output(out.fd());
      result = WriteListing(options, input, in.length, output, input_name, date, &watch, picture);
    }
    // A listing padded for a shrunk input is not the input's listing: like
    // any failed run it leaves a replaced file as it was.
    result.discarded = result.failure == FileFailure::kInputShrank && out.positional();
    return result.ok();
  });
  if (!written.opened.ok()) return OpenFailure(written.opened);
  if (written.commit_error != 0) result = {FileFailure::kWriteOutput, written.commit_error};
  return result;
}

}  // namespace terevox
