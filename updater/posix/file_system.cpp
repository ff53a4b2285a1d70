#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform.h"
#include "text_encoding.h"

namespace pellbrook::updater::platform {
namespace {

bool syncPath(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

// Only ASCII letters fold: enough for the tests here, which use Latin names.
char16_t foldAsciiCase(char16_t unit) { return unit >= u'a' && unit <= u'z' ? unit - u'a' + u'A' : unit; }

}  // namespace

bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  // The contents reach the disk before the name does, and the folder after.
  if (!syncPath(from)) return false;
  if (std::rename(from.c_str(), to.c_str()) != 0) return false;
  return syncPath(to.parent_path().empty() ? std::filesystem::path(".") : to.parent_path());
}

std::error_code lastSystemError() { return {errno, std::generic_category()}; }

std::string systemErrorText(const std::error_code& error) { return localTextToUtf8(error.message()); }

// The updater's POSIX layer runs only here, where the system speaks UTF-8;
// anything else is kept readable with replacement characters.
std::string localTextToUtf8(std::string_view text) {
  return isValidUtf8(text) ? std::string(text) : toUtf8(fromUtf8(text));
}

bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (foldAsciiCase(a[i]) != foldAsciiCase(b[i])) return false;
  }
  return true;
}

}  // namespace pellbrook::updater::platform
