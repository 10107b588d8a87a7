#include "engine/output_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "engine/files.h"

namespace terevox {

namespace {

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// What the symbolic link `path` points to (a relative target taken beside
// it), or empty when `path` is no link.
std::string LinkTarget(const std::string& path) {
  struct stat sb {};
  if (lstat(path.c_str(), &sb) != 0 || !S_ISLNK(sb.st_mode)) return {};
  char buf[PATH_MAX];
  const ssize_t n = readlink(path.c_str(), buf, sizeof buf);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return {};
  const std::string link(buf, static_cast<size_t>(n));
  return link[0] == '/' ? link : DirectoryOf(path) + "/" + link;
}

// The file that `path` names once every symbolic link on its last component
// is followed, as open() would; a dangling link gives the name it points to,
// which is then created. Loops end where open() would fail with ELOOP.
std::string FollowLinks(const std::string& path) {
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    std::string next = LinkTarget(target);
    if (next.empty()) break;
    target = std::move(next);
  }
  return target;
}

// The number N when `path` names this process's descriptor N, in
// /proc/<own pid>/fd (or a thread's) under any name that leads there
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N), else -1.
int DescriptorNamed(const std::string& path) {
  const std::string own = "/proc/" + std::to_string(getpid()) + "/";
  std::string name = path;
  for (int hops = 0; hops < 40; ++hops) {
    const size_t slash = name.rfind('/');
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    char dir[PATH_MAX];
    if (!last.empty() && last.size() < 8 && last.find_first_not_of("0123456789") == std::string::npos &&
        realpath(DirectoryOf(name).c_str(), dir) != nullptr) {
      const std::string d = dir;
      const bool fd_dir = d.size() >= 3 && d.compare(d.size() - 3, 3, "/fd") == 0;
      const bool ours = d.compare(0, own.size(), own) == 0 &&
                        (d.size() == own.size() + 2 || d.compare(own.size(), 5, "task/") == 0);
      if (fd_dir && ours) return std::stoi(last);
    }
    name = LinkTarget(name);
    if (name.empty()) break;
  }
  return -1;
}

bool SameFile(const struct stat& sb, dev_t dev, ino_t ino) { return sb.st_dev == dev && sb.st_ino == ino; }

OutputOpenResult Opened() { return {OutputOpenResult::kOpened, 0, 0, 0, {}}; }
OutputOpenResult Failed(int error_number) { return {OutputOpenResult::kFailed, error_number, 0, 0, {}}; }
OutputOpenResult SameAsInput() { return {OutputOpenResult::kSameFile, EBUSY, 0, 0, {}}; }

// A new, empty file with a name of its own in `dir`; created with 0666 so
// that the umask and a default ACL apply as to any new file.
int CreateTemporary(const std::string& dir, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint64_t r = 0;
    if (getrandom(&r, sizeof r, GRND_NONBLOCK) != sizeof r)
      r = static_cast<uint64_t>(getpid()) * 1000003u ^ static_cast<uint64_t>(clock()) ^ attempt * 7919u;
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%012llx", static_cast<unsigned long long>(r & 0xFFFFFFFFFFFFull));
    name = dir + "/.terevox-" + suffix + ".tmp";
    // Read and write: a shared mapping of it needs both.
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

uint64_t FreeSpace(const std::string& dir) {
  struct statvfs vfs {};
  if (statvfs(dir.c_str(), &vfs) != 0) return UINT64_MAX;
  // No sizes at all (procfs, a FUSE file system without statfs): unknown.
  if (vfs.f_blocks == 0) return UINT64_MAX;
  const uint64_t unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
  if (unit != 0 && vfs.f_bavail > UINT64_MAX / unit) return UINT64_MAX;
  return static_cast<uint64_t>(vfs.f_bavail) * unit;
}

std::string SizeText(uint64_t bytes) {
  static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  char text[32];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
    return text;
  }
  double value = static_cast<double>(bytes) / 1024;
  int unit = 0;
  while (value >= 1024 && unit + 1 < static_cast<int>(std::size(kUnits))) {
    value /= 1024;
    ++unit;
  }
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

OutputOpenResult OutputFile::Open(const std::string& path, dev_t input_dev, ino_t input_ino, uint64_t size,
                                  const Options& options) {
  Discard();
  if (path.empty()) return Failed(ENOENT);
  // A name for a descriptor this process holds open for writing is that
  // descriptor, written as standard output is: `>> log` appends and
  // `1<> file` writes in place, as cat does. Opening the file it names
  // again, or replacing it, would undo what the shell asked for.
  if (const int fd = DescriptorNamed(path); fd >= 0) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) return Adopt(fd, input_dev, input_ino);
  }
  // The kernel follows every link, also those of /proc that name no file
  // (/dev/stdout on a pipe reads "pipe:[N]"), so it says what is there.
  struct stat old {};
  const bool exists = stat(path.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return Failed(errno);
  if (exists && SameFile(old, input_dev, input_ino)) return SameAsInput();

  if (exists && !S_ISREG(old.st_mode)) {
    // Not a file that can be replaced: written directly, as `cat > name`.
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (options.wait_for_reader ? 0 : O_NONBLOCK));
    if (fd < 0) return Failed(errno);
    SetBlocking(fd);
    fd_ = fd;
    owned_ = true;
    return Opened();
  }

  // A regular file is replaced where it lies: beside the file that the
  // links name (a dangling link: the name it points to, created).
  const std::string target = FollowLinks(path);
  // A file that may not be written is not replaced either: its owner made
  // it read-only for a reason. The test open cuts nothing.
  UniqueFd old_file;
  if (exists) {
    old_file = UniqueFd(open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (old_file.get() < 0) return Failed(errno);
  }

  const std::string dir = DirectoryOf(target);
  // The old file keeps its room until the rename, so the listing needs all
  // of its own.
  const uint64_t available = FreeSpace(dir);
  if (size > available) return {OutputOpenResult::kNoSpace, ENOSPC, size, available, {}};

  if (options.hold != nullptr) options.hold->emplace();
  std::string temp;
  const int fd = CreateTemporary(dir, temp);
  if (fd < 0) {
    const int e = errno;
    // Nothing to clean up: a signal that came meanwhile ends the program now.
    if (options.hold != nullptr) options.hold->reset();
    // A writable file in a directory one may not write into could only be
    // written in place, where a failed, cancelled or killed run would leave
    // a fragment of it: refused, so that the old file stays whole.
    if (exists && (e == EACCES || e == EPERM)) {
      OutputOpenResult locked = Failed(e);
      locked.status = OutputOpenResult::kDirectoryLocked;
      locked.directory = dir;
      return locked;
    }
    return Failed(e);
  }
  if (exists) {
    // The listing takes the old file's place with its owner and permissions
    // (an owner change is only possible for root, and not needed otherwise).
    if (old.st_uid != geteuid() || old.st_gid != getegid()) (void)!fchown(fd, old.st_uid, old.st_gid);
    fchmod(fd, old.st_mode & 07777);
  }
  fd_ = fd;
  owned_ = true;
  temp_path_ = temp;
  target_ = target;
  return Opened();
}

OutputOpenResult OutputFile::Adopt(int fd, dev_t input_dev, ino_t input_ino) {
  Discard();
  struct stat sb {};
  if (fstat(fd, &sb) != 0) return Failed(errno);
  if (S_ISREG(sb.st_mode) && SameFile(sb, input_dev, input_ino)) return SameAsInput();
  fd_ = fd;
  owned_ = false;
  return Opened();
}

int OutputFile::Commit() {
  int error = 0;
  if (owned_ && fd_ >= 0 && close(fd_) != 0) error = errno;
  fd_ = -1;
  owned_ = false;
  if (!temp_path_.empty()) {
    if (error == 0 && rename(temp_path_.c_str(), target_.c_str()) != 0) error = errno;
    if (error != 0) Remove();
    temp_path_.clear();
  }
  return error;
}

void OutputFile::Remove() {
  if (unlink(temp_path_.c_str()) == 0 || errno == ENOENT) return;
  left_path_ = temp_path_;
  left_error_ = errno;
}

void OutputFile::Discard() {
  if (owned_ && fd_ >= 0) close(fd_);
  fd_ = -1;
  owned_ = false;
  if (!temp_path_.empty()) Remove();
  temp_path_.clear();
}

namespace {

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&set, s);
  return set;
}

}  // namespace

EndingSignalHold::EndingSignalHold() {
  const sigset_t set = EndingSignals();
  pthread_sigmask(SIG_BLOCK, &set, &old_);
  fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  active_ = true;
}

EndingSignalHold::~EndingSignalHold() { Resend(); }

int EndingSignalHold::Arrived() {
  while (taken_ == 0 && fd_ >= 0) {
    signalfd_siginfo info {};
    if (read(fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) break;
    // A blocked signal is kept even when it is ignored (nohup's SIGHUP):
    // only one that would end the program stops the run.
    struct sigaction action {};
    sigaction(static_cast<int>(info.ssi_signo), nullptr, &action);
    if (action.sa_handler != SIG_IGN) taken_ = static_cast<int>(info.ssi_signo);
  }
  return taken_;
}

void EndingSignalHold::Resend() {
  if (!active_) return;
  active_ = false;
  Arrived();
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  if (taken_ != 0) raise(taken_);
}

FileSizeSignalHold::FileSizeSignalHold() {
  sigemptyset(&set_);
  sigaddset(&set_, SIGXFSZ);
  pthread_sigmask(SIG_BLOCK, &set_, &old_);
}

FileSizeSignalHold::~FileSizeSignalHold() {
  const timespec now{};
  while (sigtimedwait(&set_, nullptr, &now) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

}  // namespace terevox
