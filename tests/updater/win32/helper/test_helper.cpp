// A second process for the Windows tests. Commands:
//   exit <code>                                  ends with that code
//   sleep <milliseconds>                         sleeps, ends with 0
//   write-arguments <file>                       writes its own arguments after this one, one UTF-8 line each
//   write-folder <file>                          writes its current folder
//   signal-event <name>                          sets a named event
//   hold-mutex <mutex> <ready event> <release event>
//                                                owns a new named mutex until the release event is set
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "command_line_arguments.h"
#include "scoped_handle.h"
#include "text_encoding.h"
#include "wide_text.h"

using namespace pellbrook::updater;

namespace {

constexpr int kUsageError = 64;
constexpr int kObjectError = 65;
constexpr int kAlreadyExists = 66;

bool writeLines(const std::u16string& file, const std::vector<std::u16string>& lines) {
  std::ofstream out(std::filesystem::path(file), std::ios::binary | std::ios::trunc);
  for (const auto& line : lines) out << toUtf8(line) << '\n';
  out.close();
  return !out.fail();
}

int holdMutex(const std::u16string& mutexName, const std::u16string& readyName, const std::u16string& releaseName) {
  const ScopedHandle mutex(::CreateMutexW(nullptr, TRUE, asWide(mutexName)));
  if (!mutex) return kObjectError;
  if (::GetLastError() == ERROR_ALREADY_EXISTS) return kAlreadyExists;
  const ScopedHandle ready(::OpenEventW(EVENT_MODIFY_STATE, FALSE, asWide(readyName)));
  const ScopedHandle release(::OpenEventW(SYNCHRONIZE, FALSE, asWide(releaseName)));
  if (!ready || !release || !::SetEvent(ready.get())) return kObjectError;
  if (::WaitForSingleObject(release.get(), 60000) != WAIT_OBJECT_0) return kObjectError;
  ::ReleaseMutex(mutex.get());
  return 0;
}

}  // namespace

int wmain() {
  const std::vector<std::u16string> arguments = processCommandLineArguments();
  if (arguments.size() < 3) return kUsageError;
  const std::u16string& command = arguments[1];
  const std::u16string& value = arguments[2];
  if (command == u"exit") return std::stoi(toUtf8(value));
  if (command == u"sleep") {
    ::Sleep(static_cast<DWORD>(std::stoul(toUtf8(value))));
    return 0;
  }
  if (command == u"write-arguments") {
    return writeLines(value, {arguments.begin() + 3, arguments.end()}) ? 0 : kObjectError;
  }
  if (command == u"write-folder") return writeLines(value, {std::filesystem::current_path().u16string()}) ? 0 : kObjectError;
  if (command == u"signal-event") {
    const ScopedHandle event(::OpenEventW(EVENT_MODIFY_STATE, FALSE, asWide(value)));
    return event && ::SetEvent(event.get()) ? 0 : kObjectError;
  }
  if (command == u"hold-mutex" && arguments.size() == 5) return holdMutex(value, arguments[3], arguments[4]);
  return kUsageError;
}
