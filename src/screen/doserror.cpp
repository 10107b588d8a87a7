// errno -> the extended error code, class, action and locus that the error
// box shows. Codes, classes, actions and loci are those of the DOS extended
// error service, the numbers the box has always shown.
#include <cerrno>

#include "screen/screen.h"

namespace terevox {

namespace {

struct ErrnoMapping {
  int error_number;
  DOSERROR dos;
};

// class: 08h not found, 03h authorization, 01h out of resource, 0Ch already
// exists, 09h bad format, 0Bh media, 04h internal, 07h application;
// action: 03h retry after user intervention, 04h abort, 02h delay retry;
// locus: 02h block device, 01h unknown.
constexpr ErrnoMapping kErrnoTable[] = {
    {ENOENT, {0x02, 0x08, 0x03, 0x02}},        // file not found
    {ENOTDIR, {0x03, 0x08, 0x03, 0x02}},       // path not found
    {ENAMETOOLONG, {0x03, 0x08, 0x03, 0x02}},  // path not found
    {ELOOP, {0x03, 0x08, 0x03, 0x02}},         // path not found
    {EMFILE, {0x04, 0x01, 0x04, 0x01}},        // too many open files
    {ENFILE, {0x04, 0x01, 0x04, 0x01}},
    {EACCES, {0x05, 0x03, 0x03, 0x02}},  // access denied
    {EPERM, {0x05, 0x03, 0x03, 0x02}},
    {EROFS, {0x13, 0x0B, 0x03, 0x02}},   // write-protected
    {EISDIR, {0x05, 0x03, 0x03, 0x02}},  // access denied: a directory
    {EBUSY, {0x20, 0x0A, 0x02, 0x02}},   // sharing violation
    {ETXTBSY, {0x20, 0x0A, 0x02, 0x02}},
    {EEXIST, {0x50, 0x0C, 0x03, 0x02}},   // file exists
    {ENOSPC, {0x27, 0x01, 0x04, 0x02}},   // disk full
    {EDQUOT, {0x27, 0x01, 0x04, 0x02}},
    {EFBIG, {0x27, 0x01, 0x04, 0x02}},
    {EINVAL, {0x7B, 0x09, 0x03, 0x02}},   // invalid name
    {EILSEQ, {0x7B, 0x09, 0x03, 0x02}},
    {EIO, {0x1F, 0x0B, 0x04, 0x02}},      // general failure
    {EBADMSG, {0x0D, 0x09, 0x03, 0x02}},  // invalid data: a broken picture
    {ENXIO, {0x0F, 0x08, 0x03, 0x02}},    // invalid drive
    {ENODEV, {0x0F, 0x08, 0x03, 0x02}},
    {ENOMEM, {0x08, 0x01, 0x04, 0x05}},   // insufficient memory
};

constexpr DOSERROR kDefault = {0x1F, 0x0D, 0x04, 0x01};  // general failure, unknown

}  // namespace

DOSERROR DosErrorFromErrno(int error_number) {
  for (const ErrnoMapping& m : kErrnoTable)
    if (m.error_number == error_number) return m.dos;
  return kDefault;
}

}  // namespace terevox
