// A picture as the command line's input: decoded when the listing needs its
// indices or palette, refused with the reason when broken, and --info.
#pragma once

#include <string>

#include "cli/options.h"
#include "engine/listing/texts.h"
#include "pixels/prepare.h"

namespace terevox {

struct PictureInput {
  pixels::PreparedPicture decoded;
  ListingPicture listing;  // views into the above
  bool used = false;       // the listing takes it
};

// Decodes `cmd.input` when the options ask for a picture's pixels (block
// mode, --pixels) or palette, unless --raw; block mode then takes the
// picture's width as MaxSize. Returns -1 to go on, else the exit status
// after its message on standard error (1: a bad picture, 2: a picture
// option for a raw file).
int PrepareInput(const ParsedCommandLine& cmd, ListingOptions& options, PictureInput& in);

// A picture's lines are its width, in a block listing and in any preview of
// its pixels: a --maxsize given must be that width. Returns -1 to go on,
// else 2 after the message.
int RefuseOtherMaxSize(const ParsedCommandLine& cmd, int64_t width);

// `terevox --info FILE`: what Terevox sees in FILE, on standard output.
int RunInfo(const ParsedCommandLine& cmd);

}  // namespace terevox
