#include "engine/text_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "engine/safe_write.h"

namespace terevox {

int ReadTextFile(const std::string& path, std::string& text, size_t limit) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  text.clear();
  char buffer[16384];
  int error_number = 0;
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<size_t>(n));
      if (text.size() > limit) {
        error_number = EFBIG;
        break;
      }
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error_number = errno;
      break;
    }
  }
  close(fd);
  return error_number;
}

FileResult WriteTextFile(const std::string& path, std::string_view text) {
  SafeWriteTarget target;
  target.path = path;
  target.size = text.size();
  int write_error = 0;
  const SafeWriteResult written = SafeWrite(target, [&](SafeOutput& out) {
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = write(out.fd(), text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        write_error = n < 0 ? errno : EIO;
        return false;
      }
      done += static_cast<size_t>(n);
    }
    return true;
  });
  if (!written.opened.ok()) return OpenFailure(written.opened);
  if (written.signalled) return {FileFailure::kCancelled, ECANCELED};
  FileResult result;
  if (write_error != 0) result = {FileFailure::kWriteOutput, write_error};
  else if (written.commit_error != 0) result = {FileFailure::kWriteOutput, written.commit_error};
  written.NoteLeft(result);
  return result;
}

}  // namespace terevox
