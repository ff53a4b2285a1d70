/* Preloaded into a helper process (LD_PRELOAD): counts the calls that change
 * files under one folder and kills the process with SIGKILL at the chosen
 * one, before it happens, as a crash or a power cut at that point would. The
 * test then looks at what is left and starts again. Calls that only read are
 * not counted.
 *
 *   PELLBROOK_KILL_FOLDER   the folder whose files count (required)
 *   PELLBROOK_KILL_AT_STEP  the step to die at, from 1 (absent: never)
 *   PELLBROOK_KILL_COUNT    a file that holds the number of steps taken so
 *                           far (rewritten at every step)
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static char g_folder[PATH_MAX];
static size_t g_folderLength;
static long g_killAt = -1;
static long g_taken;
static int g_ready;

static const char* g_countFile;

static void record(void) {
  if (!g_countFile) return;
  FILE* out = fopen(g_countFile, "w");
  if (!out) return;
  fprintf(out, "%ld\n", g_taken);
  fclose(out);
}

__attribute__((constructor)) static void setUp(void) {
  const char* folder = getenv("PELLBROOK_KILL_FOLDER");
  const char* step = getenv("PELLBROOK_KILL_AT_STEP");
  if (!folder || !realpath(folder, g_folder)) return;
  g_folderLength = strlen(g_folder);
  if (step) g_killAt = strtol(step, NULL, 10);
  g_countFile = getenv("PELLBROOK_KILL_COUNT");
  record();
  g_ready = 1;
}

static int underFolder(const char* path) {
  if (!g_ready || !path) return 0;
  char resolved[PATH_MAX];
  const char* full = path;
  if (path[0] != '/') {
    if (!getcwd(resolved, sizeof resolved)) return 0;
    size_t length = strlen(resolved);
    if (length + 1 + strlen(path) + 1 > sizeof resolved) return 0;
    resolved[length] = '/';
    strcpy(resolved + length + 1, path);
    full = resolved;
  }
  return strncmp(full, g_folder, g_folderLength) == 0 &&
         (full[g_folderLength] == '/' || full[g_folderLength] == '\0');
}

static int fdUnderFolder(int fd) {
  if (!g_ready || fd < 0) return 0;
  char link[64];
  char target[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, target, sizeof target - 1);
  if (length <= 0) return 0;
  target[length] = '\0';
  return underFolder(target);
}

static void step(int counts) {
  if (!counts) return;
  ++g_taken;
  if (g_killAt > 0 && g_taken == g_killAt) raise(SIGKILL);
  record();
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static int changesFile(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }

/* The open calls: a step when they may create or change a file. The mode
 * argument is there only when the call creates one. */
#define OPEN_MODE(flags, mode)                 \
  mode_t mode = 0;                             \
  if ((flags) & (O_CREAT | __O_TMPFILE)) {     \
    va_list args;                              \
    va_start(args, flags);                     \
    mode = va_arg(args, mode_t);               \
    va_end(args);                              \
  }

#define WRAP_OPEN(name)                                            \
  int name(const char* path, int flags, ...) {                     \
    OPEN_MODE(flags, mode)                                         \
    step(changesFile(flags) && underFolder(path));                 \
    return NEXT(name)(path, flags, mode);                          \
  }

#define WRAP_OPENAT(name)                                                                    \
  int name(int dirfd, const char* path, int flags, ...) {                                    \
    OPEN_MODE(flags, mode)                                                                   \
    step(changesFile(flags) && (dirfd == AT_FDCWD || path[0] == '/') && underFolder(path)); \
    return NEXT(name)(dirfd, path, flags, mode);                                             \
  }

WRAP_OPEN(open)
WRAP_OPEN(open64)
WRAP_OPENAT(openat)
WRAP_OPENAT(openat64)

/* The calls that change an open file: a step when the file is under the folder. */
#define WRAP_FD(result, name, parameters, arguments) \
  result name parameters {                           \
    step(fdUnderFolder(fd));                         \
    return NEXT(name) arguments;                     \
  }

WRAP_FD(ssize_t, write, (int fd, const void* buffer, size_t size), (fd, buffer, size))
WRAP_FD(ssize_t, writev, (int fd, const struct iovec* vector, int count), (fd, vector, count))
WRAP_FD(ssize_t, pwrite, (int fd, const void* buffer, size_t size, off_t offset), (fd, buffer, size, offset))
WRAP_FD(ssize_t, pwrite64, (int fd, const void* buffer, size_t size, off64_t offset), (fd, buffer, size, offset))
WRAP_FD(int, ftruncate, (int fd, off_t length), (fd, length))
WRAP_FD(int, ftruncate64, (int fd, off64_t length), (fd, length))
WRAP_FD(int, fsync, (int fd), (fd))
WRAP_FD(int, fdatasync, (int fd), (fd))

int rename(const char* from, const char* to) {
  step(underFolder(from) || underFolder(to));
  return NEXT(rename)(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  step(underFolder(from) || underFolder(to));
  return NEXT(renameat)(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
  step(underFolder(from) || underFolder(to));
  return NEXT(renameat2)(fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to) {
  step(underFolder(to));
  return NEXT(link)(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  step(underFolder(to));
  return NEXT(linkat)(fromDir, from, toDir, to, flags);
}

int unlink(const char* path) {
  step(underFolder(path));
  return NEXT(unlink)(path);
}

int unlinkat(int dirfd, const char* path, int flags) {
  step((dirfd == AT_FDCWD || path[0] == '/') && underFolder(path));
  return NEXT(unlinkat)(dirfd, path, flags);
}

ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t length,
                        unsigned int flags) {
  step(fdUnderFolder(out));
  return NEXT(copy_file_range)(in, inOffset, out, outOffset, length, flags);
}
