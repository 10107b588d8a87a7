#include "engine/files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace terevox {

namespace {

FileResult Fail(FileFailure failure, int error_number) { return {failure, error_number}; }

// The directory of `path` and, in `name`, its last component.
std::string SplitName(const std::string& path, std::string& name) {
  const size_t slash = path.rfind('/');
  name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The name that writing to `path` creates when `path` is a symbolic link
// to a name that does not exist yet (through a chain of such links as the
// kernel would follow it); `path` itself when it is no link.
std::string FollowDanglingLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {  // the kernel's own limit (ELOOP)
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) break;
    target.resize(static_cast<size_t>(n));
    std::string name;
    path = target[0] == '/' ? target : SplitName(path, name) + "/" + target;
  }
  return path;
}

// The most that a file reporting no size is read into memory for; past it
// the file is refused (EFBIG) rather than listed in part.
constexpr size_t kMaxUnsizedInput = size_t{64} << 20;

// Reads a regular file that reports a size of 0 to its end: procfs and
// sysfs make their files' bytes as they are read. At most one byte past
// kMaxUnsizedInput; false with errno on a failed read.
bool ReadUnsized(int fd, std::string& bytes) {
  bytes.clear();
  size_t got = 0;
  while (got <= kMaxUnsizedInput) {
    if (bytes.size() - got < 4096)
      bytes.resize(std::min(std::max<size_t>(bytes.size() * 2, 8192), kMaxUnsizedInput + 1));
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return true;
}

// File systems whose files make their bytes as they are read, whatever
// size they report: procfs and friends give 0, sysfs a page (4096) for a
// file of a few bytes. Their files are read to their real end.
constexpr unsigned long kGeneratedFileSystems[] = {
    0x9fa0,      // proc
    0x62656572,  // sysfs
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x62656570,  // configfs
    0x73636673,  // securityfs
    0x27e0eb,    // cgroup
    0x63677270,  // cgroup2
};

bool Generated(const struct statfs& fs) {
  return std::find(std::begin(kGeneratedFileSystems), std::end(kGeneratedFileSystems),
                   static_cast<unsigned long>(fs.f_type)) != std::end(kGeneratedFileSystems);
}

// Whether the size `info` reports for the regular file `fd` (or, at -1,
// `path`) says nothing of its bytes.
bool SizeUnknown(int fd, const std::string& path, const struct stat& info) {
  if (info.st_size == 0) return true;
  struct statfs fs {};
  return (fd >= 0 ? fstatfs(fd, &fs) : statfs(path.c_str(), &fs)) == 0 && Generated(fs);
}

// What an unsized file held, as a descriptor that every reader of the
// input takes (positional reads, mappings), read once so that the listing
// is of one state of it.
FileResult TakeUnsized(UniqueFd& fd, int64_t& length) {
  std::string bytes;
  if (!ReadUnsized(fd.get(), bytes)) return Fail(FileFailure::kReadInput, errno);
  if (bytes.size() > kMaxUnsizedInput) return Fail(FileFailure::kOpenInput, EFBIG);
  length = static_cast<int64_t>(bytes.size());
  if (bytes.empty()) return {};  // an empty file, really
  UniqueFd copy(memfd_create("terevox-input", MFD_CLOEXEC));
  if (copy.get() < 0) return Fail(FileFailure::kOpenInput, errno);
  for (size_t put = 0; put < bytes.size();) {
    const ssize_t n = pwrite(copy.get(), bytes.data() + put, bytes.size() - put, static_cast<off_t>(put));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(FileFailure::kOpenInput, n < 0 ? errno : ENOSPC);
    put += static_cast<size_t>(n);
  }
  fd = std::move(copy);
  return {};
}

}  // namespace

void SetBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  // The other status flags are kept; if they cannot be read, the descriptor stays as it was.
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this test a self-move would close the descriptor and leave -1.
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

void UniqueFd::reset() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

int UniqueFd::Close() {
  if (fd_ < 0) return 0;
  // Released before closing, so a failed close is not repeated by the destructor on a number that
  // may have been reused.
  const int result = close(release());
  return result != 0 ? errno : 0;
}

int NotDataError(unsigned mode) {
  if (S_ISDIR(mode)) return EISDIR;
  if (S_ISFIFO(mode) || S_ISSOCK(mode)) return ENXIO;
  return ENODEV;
}

FileResult OpenInput(const std::string& path, InputRule rule, OpenedInput& in) {
  // Non-blocking, so that a FIFO without a writer cannot hang the open.
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return Fail(FileFailure::kOpenInput, errno);
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) return Fail(FileFailure::kOpenInput, errno);
  const bool taken = S_ISREG(info.st_mode) || (rule == InputRule::kFileOrDevice && S_ISBLK(info.st_mode));
  if (!taken) return Fail(FileFailure::kInputNotFile, NotDataError(info.st_mode));
  SetBlocking(fd.get());
  int64_t length = info.st_size;
  if (S_ISBLK(info.st_mode)) {
    const off_t end = lseek(fd.get(), 0, SEEK_END);
    if (end < 0) return Fail(FileFailure::kOpenInput, errno);
    length = end;
  } else if (SizeUnknown(fd.get(), path, info)) {
    if (const FileResult r = TakeUnsized(fd, length); !r.ok()) return r;
  }
  in.fd = std::move(fd);
  in.length = length;
  in.dev = info.st_dev;
  in.ino = info.st_ino;
  return {};
}

FileResult AcceptOutput(const std::string& path, const std::string& input_path) {
  // Written, never cut: the run replaces the file with a whole listing.
  UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
  if (fd.get() < 0) return Fail(FileFailure::kCreateOutput, errno);
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) return Fail(FileFailure::kCreateOutput, errno);
  if (S_ISDIR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || isatty(fd.get()))
    return Fail(FileFailure::kCreateOutput, NotDataError(info.st_mode));
  struct stat input {};
  // Device and inode together also catch a hard link or symlink to the input.
  if (!input_path.empty() && stat(input_path.c_str(), &input) == 0 && info.st_dev == input.st_dev &&
      info.st_ino == input.st_ino)
    return Fail(FileFailure::kSameFile, EBUSY);  // the input file is in use
  return {};
}

bool SameOutputFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  const bool a_exists = stat(a.c_str(), &sa) == 0, b_exists = stat(b.c_str(), &sb) == 0;
  if (a_exists || b_exists)
    return a_exists && b_exists && S_ISREG(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  // Neither exists yet: the same last name in the same directory, once the
  // links that point at names not there yet are followed (writing through
  // such a link creates its target).
  std::string name_a, name_b;
  const std::string dir_a = SplitName(FollowDanglingLinks(a), name_a),
                    dir_b = SplitName(FollowDanglingLinks(b), name_b);
  return !name_a.empty() && name_a == name_b && stat(dir_a.c_str(), &sa) == 0 && stat(dir_b.c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

FileResult FileLength(const std::string& path, int64_t& length) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return Fail(FileFailure::kLength, errno);
  if (S_ISREG(info.st_mode) && SizeUnknown(-1, path, info)) {
    // The size reported is not the bytes held (procfs, sysfs): as many as
    // a run would list.
    OpenedInput in;
    const FileResult r = OpenInput(path, InputRule::kRegularFile, in);
    if (!r.ok()) return Fail(FileFailure::kLength, r.error_number);
    length = in.length;
    return {};
  }
  if (!S_ISBLK(info.st_mode)) {
    length = info.st_size;
    return {};
  }
  // A block device's size is where its end lies.
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return Fail(FileFailure::kLength, errno);
  const off_t end = lseek(fd.get(), 0, SEEK_END);
  if (end < 0) return Fail(FileFailure::kLength, errno);
  length = end;
  return {};
}

// May return fewer bytes than asked, 0 at the end of the input, or -1 with errno set.
ssize_t FdInput::ReadAt(int64_t pos, uint8_t* out, size_t count) {
  for (;;) {
    const ssize_t got = pread(fd_, out, count, static_cast<off_t>(pos));
    if (got >= 0 || errno != EINTR) return got;
  }
}

FdOutput::FdOutput(int fd) : fd_(fd) {
  struct stat sb {};
  regular_ = fstat(fd, &sb) == 0 && S_ISREG(sb.st_mode);
}

// Loops over partial writes: if 4 of 10 bytes are taken, the next call offers the remaining 6.
bool FdOutput::Write(const char* data, size_t count) {
  while (count > 0) {
    const ssize_t put = write(fd_, data, count);
    if (put < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A non-blocking descriptor (a pipe inherited as standard output):
        // wait until it takes more.
        pollfd p{fd_, POLLOUT, 0};
        if (poll(&p, 1, -1) >= 0 || errno == EINTR) continue;
      }
      return false;
    }
    // Taken as a full device, since retrying could loop forever and errno would hold no reason.
    if (put == 0) {
      errno = ENOSPC;
      return false;
    }
    data += put;
    count -= static_cast<size_t>(put);
  }
  return true;
}

}  // namespace terevox
