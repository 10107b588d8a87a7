/* Preloaded into a run of terevox (LD_PRELOAD), this makes one system call
 * fail once: the FAULT_AT-th use (from 1) of the kind FAULT_CALL names, with
 * the errno a real failure of that call would give. With FAULT_REPORT set,
 * the number of calls of each kind is written there when the run exits, so
 * that a driver knows which N to try. Every other call goes through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

/* Wrappers with the names of libc functions count each use by kind and then either fail or forward
   to the real function. The wrappers ask Fails, which reads the environment through Choose on the
   first call, takes the next number for that kind and compares it with the chosen one. The counts
   live in one shared state that threads update atomically. At exit Report writes them out, so a
   run without a chosen fault can serve to measure how many there are. */
enum Kind {
  /* kKinds stays last: it sizes both tables and bounds the loops over them. Related functions
     share a kind, so rename, renameat and renameat2 advance one count. */
  kOpen, kOpenat, kRead, kPread, kWrite, kPwrite, kMmap, kFtruncate, kRename, kUnlink, kStatvfs, kThread,
  kFsync, kClose, kKinds
};

/* The kinds by the names FAULT_CALL takes, and the error each fails with. */
static const struct {
  /* Matched whole against FAULT_CALL, and written as the first column of the report. */
  const char* name;
  int error;
} kCalls[kKinds] = {
    [kOpen] = {"open", EMFILE},        [kOpenat] = {"openat", EMFILE},     [kRead] = {"read", EIO},
    [kPread] = {"pread", EIO},         [kWrite] = {"write", ENOSPC},       [kPwrite] = {"pwrite", ENOSPC},
    [kMmap] = {"mmap", ENOMEM},        [kFtruncate] = {"ftruncate", EIO},  [kRename] = {"rename", EIO},
    [kUnlink] = {"unlink", EIO},       [kStatvfs] = {"statvfs", EIO},      [kThread] = {"pthread_create", EAGAIN},
    [kFsync] = {"fsync", EIO},         [kClose] = {"close", EIO},
};

/* The shim's one state: which call fails, and the counts so far. */
static struct {
  /* Lets the first wrapped call, from whichever thread, read the environment while others wait for
     it to finish. */
  pthread_once_t once;
  int chosen; /* a Kind, or -1 */
  /* Counted from 1. Text without digits gives 0, which no call's number equals, so nothing fails. */
  long at;
  atomic_long counts[kKinds];
} state = {PTHREAD_ONCE_INIT, -1, 0, {0}};

static void Choose(void) {
  const char* call = getenv("FAULT_CALL");
  const char* at = getenv("FAULT_AT");
  /* Both variables are needed. Without them chosen stays -1 and calls are still counted, which is
     how a plain counting run works. */
  if (call == NULL || at == NULL) return;
  /* A name not in the table also leaves chosen at -1, so the run goes on without a fault. */
  for (int k = 0; k < kKinds; ++k)
    if (strcmp(call, kCalls[k].name) == 0) state.chosen = k;
  state.at = strtol(at, NULL, 10);
}

/* Counts a call of `kind`; true when it is the one to fail (errno is set). */
static int Fails(enum Kind kind) {
  pthread_once(&state.once, Choose);
  /* The add returns the old count, so adding 1 gives this call its own number, even between
     threads. With FAULT_AT=3 the third call sees 2, gets 3 and fails; the fourth gets 4 and goes
     through. */
  const long n = atomic_fetch_add(&state.counts[kind], 1) + 1;
  if ((int)kind != state.chosen || n != state.at) return 0;
  errno = kCalls[kind].error;
  return 1;
}

/* RTLD_NEXT finds the definition after this library in the search order. Calling the function by
   its plain name here would enter the wrapper again without end. */
#define REAL(name, type) ((type)dlsym(RTLD_NEXT, name))

/* Variadic like the real functions, so that the mode is passed the way they fetch it. */
typedef int (*OpenFn)(const char*, int, ...);
typedef int (*OpenatFn)(int, const char*, int, ...);

/* O_TMPFILE includes the O_DIRECTORY bit, so all its bits are compared. A plain nonzero test would
   also take an ordinary directory open for a creating one, and va_arg would then read an argument
   the caller never passed. */
static int NeedsMode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

/* The mode that follows the flags of a call that may create a file. */
#define TAKE_MODE(flags)              \
  mode_t mode = 0;                    \
  if (NeedsMode(flags)) {             \
    va_list args;                     \
    va_start(args, flags);            \
    mode = va_arg(args, mode_t);      \
    va_end(args);                     \
  }

/* The mode is read before the count is taken and is 0 when the caller gave none; the real function
   ignores it then. Pasting the name as a string sends open64 to open64, not to open. */
#define OPEN_WRAPPER(name)                                 \
  int name(const char* path, int flags, ...) {             \
    TAKE_MODE(flags)                                       \
    if (Fails(kOpen)) return -1;                           \
    return REAL(#name, OpenFn)(path, flags, mode);         \
  }
OPEN_WRAPPER(open)
OPEN_WRAPPER(open64)

#define OPENAT_WRAPPER(name)                                  \
  int name(int dir, const char* path, int flags, ...) {       \
    TAKE_MODE(flags)                                          \
    if (Fails(kOpenat)) return -1;                            \
    return REAL(#name, OpenatFn)(dir, path, flags, mode);     \
  }
OPENAT_WRAPPER(openat)
OPENAT_WRAPPER(openat64)

ssize_t read(int fd, void* buf, size_t n) {
  /* The real call is not made, so the buffer and the file position stay as they were. */
  if (Fails(kRead)) return -1;
  return REAL("read", ssize_t (*)(int, void*, size_t))(fd, buf, n);
}

ssize_t write(int fd, const void* buf, size_t n) {
  /* Fails as a whole, with no byte written; a short write is not simulated. */
  if (Fails(kWrite)) return -1;
  return REAL("write", ssize_t (*)(int, const void*, size_t))(fd, buf, n);
}

/* buf_type keeps the const of the writing calls, and kind lets the plain and the 64 names share a
   count. */
#define POSITIONAL_WRAPPER(name, kind, buf_type)                                 \
  ssize_t name(int fd, buf_type buf, size_t n, off_t at) {                       \
    if (Fails(kind)) return -1;                                                  \
    return REAL(#name, ssize_t (*)(int, buf_type, size_t, off_t))(fd, buf, n, at); \
  }
POSITIONAL_WRAPPER(pread, kPread, void*)
POSITIONAL_WRAPPER(pread64, kPread, void*)
POSITIONAL_WRAPPER(pwrite, kPwrite, const void*)
POSITIONAL_WRAPPER(pwrite64, kPwrite, const void*)

#define MMAP_WRAPPER(name)                                                                        \
  void* name(void* addr, size_t n, int prot, int flags, int fd, off_t at) {                       \
    if (Fails(kMmap)) return MAP_FAILED;                                                          \
    return REAL(#name, void* (*)(void*, size_t, int, int, int, off_t))(addr, n, prot, flags, fd, at); \
  }
MMAP_WRAPPER(mmap)
MMAP_WRAPPER(mmap64)

#define FTRUNCATE_WRAPPER(name)                                  \
  int name(int fd, off_t length) {                               \
    if (Fails(kFtruncate)) return -1;                            \
    return REAL(#name, int (*)(int, off_t))(fd, length);         \
  }
FTRUNCATE_WRAPPER(ftruncate)
FTRUNCATE_WRAPPER(ftruncate64)

int rename(const char* from, const char* to) {
  /* Both names stay as they were, as the real rename is not reached. */
  if (Fails(kRename)) return -1;
  return REAL("rename", int (*)(const char*, const char*))(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  if (Fails(kRename)) return -1;
  return REAL("renameat", int (*)(int, const char*, int, const char*))(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  if (Fails(kRename)) return -1;
  return REAL("renameat2", int (*)(int, const char*, int, const char*, unsigned))(from_dir, from, to_dir, to, flags);
}

int unlink(const char* path) {
  /* The file keeps its name, so a caller's cleanup really leaves it behind. */
  if (Fails(kUnlink)) return -1;
  return REAL("unlink", int (*)(const char*))(path);
}

int unlinkat(int dir, const char* path, int flags) {
  if (Fails(kUnlink)) return -1;
  return REAL("unlinkat", int (*)(int, const char*, int))(dir, path, flags);
}

/* The first argument is a path or a descriptor, and the structure differs for the 64 names; all
   four share one count. */
#define STATVFS_WRAPPER(name, arg_type, vfs_type)                          \
  int name(arg_type where, struct vfs_type* vfs) {                         \
    if (Fails(kStatvfs)) return -1;                                        \
    return REAL(#name, int (*)(arg_type, struct vfs_type*))(where, vfs);   \
  }
STATVFS_WRAPPER(statvfs, const char*, statvfs)
STATVFS_WRAPPER(statvfs64, const char*, statvfs64)
STATVFS_WRAPPER(fstatvfs, int, statvfs)
STATVFS_WRAPPER(fstatvfs64, int, statvfs64)

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
  /* pthread_create returns its error number instead of -1, so the table's EAGAIN is handed back
     directly. No thread is started. */
  if (Fails(kThread)) return kCalls[kThread].error;
  return REAL("pthread_create", int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*))(thread, attr,
                                                                                                      start, arg);
}

int fsync(int fd) {
  if (Fails(kFsync)) return -1;
  return REAL("fsync", int (*)(int))(fd);
}

int fdatasync(int fd) {
  /* Shares the count of fsync, so FAULT_AT numbers the two in one sequence. */
  if (Fails(kFsync)) return -1;
  return REAL("fdatasync", int (*)(int))(fd);
}

/* A failed close has closed the descriptor all the same, as on Linux. */
int close(int fd) {
  /* Decided before the real close but acted on after it, so an injected failure does not leak the
     descriptor. */
  const int failed = Fails(kClose);
  const int r = REAL("close", int (*)(int))(fd);
  if (failed) {
    /* Set again, because the real close may have changed errno since Fails set it. */
    errno = kCalls[kClose].error;
    return -1;
  }
  return r;
}

/* Runs at a normal exit, but not after _exit or a fatal signal, which leave no report. */
__attribute__((destructor)) static void Report(void) {
  const char* path = getenv("FAULT_REPORT");
  if (path == NULL) return;
  FILE* f = fopen(path, "w");
  if (f == NULL) return;
  /* One line for each kind, zeros and the failed call included. A line "read 4" means that
     FAULT_AT from 1 to 4 each reaches a read in a run that makes the same calls. */
  for (int k = 0; k < kKinds; ++k) fprintf(f, "%s %ld\n", kCalls[k].name, (long)atomic_load(&state.counts[k]));
  fclose(f);
}
