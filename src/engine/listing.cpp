#include "engine/listing.h"

#include "engine/listing/parallel.h"
#include "engine/listing/plan.h"
#include "engine/safe_write.h"
#include "engine/writer.h"

namespace terevox {

namespace {

// The body a listing lists, as WriteListing reads it: a picture's indices
// (packed, in whole-file mode with a layout), or the file's bytes.
class ListedBody {
 public:
  ListedBody(const ListingOptions& options, ListingInput& file, const ListingPicture* picture)
      : indices_(picture != nullptr && (options.ConvertingMode == MODE_BLOCK || options.ListPixels == 1)),
        file_(file),
        pixels_(indices_ ? picture->pixels : std::string_view()) {
    if (PictureLayout(options, picture) == nullptr) return;
    fault_ = PackPicture(options, *picture, laid_);
    pixels_ = MemoryInput({reinterpret_cast<const char*>(laid_.data()), laid_.size()});
  }
  const FileResult& fault() const { return fault_; }
  ListingInput& input() { return indices_ ? static_cast<ListingInput&>(pixels_) : file_; }

 private:
  bool indices_;
  ListingInput& file_;
  std::vector<uint8_t> laid_;
  MemoryInput pixels_;
  FileResult fault_;
};

}  // namespace

FileResult WriteListing(const ListingOptions& options, ListingInput& input, int64_t length, ListingOutput& output,
                        InputName input_name, const ListingDate& date, RunObserver* observer,
                        const ListingPicture* picture, const CompressedBody* packed) {
  ShrinkWatch watched(input, length);
  ListedBody listed(options, watched, picture);
  if (!listed.fault().ok()) return listed.fault();
  if (!RangeOf(options, BodyLength(options, length, picture)).fits) return {FileFailure::kPastEnd, 0};
  ListingInput& body = listed.input();
  const bool compressed = options.Compress != compress::Format::kNone;
  CompressedBody own;
  if (compressed && packed == nullptr) {
    const std::shared_ptr<const FoundTiles> tiles =
        picture == nullptr ? nullptr : picture->tiles != nullptr ? picture->tiles : FindListingTiles(options, *picture);
    const FileResult r = CompressBody(options, body, BodyLength(options, length, picture), own, tiles.get());
    if (!r.ok()) return r;
    packed = &own;
  }
  // A compressed plan lists the streams, not the body.
  MemoryInput streams(compressed
                          ? std::string_view(reinterpret_cast<const char*>(packed->bytes.data()), packed->bytes.size())
                          : std::string_view());
  BufferedWriter out(output, observer);
  const FileResult result =
      WritePlan(ListingPlan(options, length, input_name, date, picture, compressed ? packed : nullptr),
                compressed ? static_cast<ListingInput&>(streams) : body, out);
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
  // The distinct blocks of --unique: found once for the packing, the size,
  // the fit check and the writing.
  ListingPicture with_tiles;
  if (picture != nullptr && picture->tiles == nullptr) {
    with_tiles = *picture;
    with_tiles.tiles = FindListingTiles(options, *picture, files.jobs > 0 ? files.jobs : DefaultWorkers());
    if (with_tiles.tiles != nullptr) picture = &with_tiles;
  }
  // A compressed listing's size is known once its body is packed: that is
  // done first, and once.
  CompressedBody packed;
  const bool compressed = options.Compress != compress::Format::kNone;
  if (compressed) {
    FdInput input(in.fd.get());
    ShrinkWatch watched(input, in.length);
    ListedBody listed(options, watched, picture);
    result = listed.fault().ok() ? CompressBody(options, listed.input(), BodyLength(options, in.length, picture),
                                                packed, picture != nullptr ? picture->tiles.get() : nullptr)
                                 : listed.fault();
    if (result.ok() && watched.missing() > 0) result = {FileFailure::kInputShrank, EIO};
    if (!result.ok()) return result;
  }
  SafeWriteTarget target;
  target.path = files.output_path;
  target.to_standard_output = files.to_standard_output;
  target.input_dev = in.dev;
  target.input_ino = in.ino;
  target.size = ListingSize(options, in.length, input_name, date, picture, compressed ? &packed : nullptr);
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
    const int jobs = out.positional() ? PayingWorkers(asked, target.size, OutputWay(out.fd(), target.size)) : 1;
    bool parallel = false;
    if (jobs > 1 && ParallelListingFits(options, picture))
      result = ParallelListing(options, in.fd.get(), in.length, out.fd(), input_name, date, jobs, &watch, parallel,
                               ParallelOutput::kFastest, picture);
    if (!parallel) {
      FdInput input(in.fd.get());
      FdOutput output(out.fd());
      result = WriteListing(options, input, in.length, output, input_name, date, &watch, picture,
                            compressed ? &packed : nullptr);
    }
    // A listing padded for a shrunk input is not the input's listing: like
    // any failed run it leaves a replaced file as it was.
    result.discarded = result.failure == FileFailure::kInputShrank && out.positional();
    return result.ok();
  });
  if (!written.opened.ok()) return OpenFailure(written.opened);
  if (written.commit_error != 0) result = {FileFailure::kWriteOutput, written.commit_error};
  written.NoteLeft(result);
  if (compressed && result.ok()) {
    result.packed = packed.bytes.size();
    result.unpacked = packed.unpacked;
  }
  return result;
}

}  // namespace terevox
