#include "engine/listing.h"

#include <unistd.h>

#include "engine/writer.h"

namespace terevox {

FileResult WriteListing(const ListingOptions& options, ListingInput& input, int64_t length, ListingOutput& output,
                        std::string_view input_name, const ListingDate& date) {
  BufferedWriter out(output);
  out.Put(ListingFrame(options, length, input_name, date));
  FileResult result;
  if (options.ConvertingMode == MODE_BLOCK)
    result = BlockBody(options, input, out);
  else if (options.ConvertingMode == MODE_WHOLEFILE)
    result = WholeFileBody(options, input, length, out);
  if (!result.ok()) {
    out.Finish();  // keep what was written: the listing up to the failing read
    return result;
  }
  out.Put(ListingEndLine());
  out.Finish();
  if (out.failed()) return {FileFailure::kWriteOutput, out.error()};
  return {};
}

FileResult ConvertFile(const ListingOptions& options, const ListingFiles& files, std::string_view input_name,
                       const ListingDate& date) {
  OpenedInput in;
  FileResult result = OpenInput(files.input_path, files.input_rule, in);
  if (!result.ok()) return result;
  UniqueFd created;
  result = files.to_standard_output ? CheckOutputDescriptor(STDOUT_FILENO, in)
                                    : CreateOutput(files.output_path, in, created);
  if (!result.ok()) return result;
  FdInput input(in.fd.get());
  FdOutput output(files.to_standard_output ? STDOUT_FILENO : created.get());
  result = WriteListing(options, input, in.length, output, input_name, date);
  const int close_error = created.Close();
  if (close_error != 0 && result.ok()) result = {FileFailure::kWriteOutput, close_error};
  return result;
}

}  // namespace terevox
