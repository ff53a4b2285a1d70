// Stands in for the downloaded setup program in the end-to-end tests. It
// copies every file of the folder named by PELLBROOK_FAKE_INSTALL_FROM into
// the folder of its /DIR= argument, writes its command line into the file of
// /LOG=, waits until the file named by PELLBROOK_FAKE_INSTALL_RELEASE exists
// (when set; at most a minute), and ends with the code in
// PELLBROOK_FAKE_INSTALL_EXIT (0 when unset).
#include <windows.h>
#include <shellapi.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::wstring environment(const wchar_t* name) {
  wchar_t value[MAX_PATH] = {};
  const DWORD length = ::GetEnvironmentVariableW(name, value, MAX_PATH);
  return std::wstring(value, length < MAX_PATH ? length : 0);
}

}  // namespace

int wmain() {
  int count = 0;
  LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  fs::path target;
  fs::path log;
  for (int i = 1; i < count; ++i) {
    const std::wstring argument = arguments[i];
    if (argument.rfind(L"/DIR=", 0) == 0) target = argument.substr(5);
    if (argument.rfind(L"/LOG=", 0) == 0) log = argument.substr(5);
  }
  ::LocalFree(arguments);
  if (target.empty() || log.empty()) return 64;
  {
    std::wofstream record(log);
    record << ::GetCommandLineW() << L"\n";
  }
  const fs::path source = environment(L"PELLBROOK_FAKE_INSTALL_FROM");
  std::error_code error;
  for (fs::recursive_directory_iterator entry(source, error), end; !error && entry != end; entry.increment(error)) {
    const fs::path to = target / entry->path().lexically_relative(source);
    if (entry->is_directory()) {
      fs::create_directories(to, error);
    } else if (!::CopyFileW(entry->path().c_str(), to.c_str(), FALSE)) {
      return 65;
    }
  }
  if (error) return 66;
  const std::wstring release = environment(L"PELLBROOK_FAKE_INSTALL_RELEASE");
  for (int waited = 0; !release.empty() && !fs::exists(release) && waited < 60000; waited += 50) ::Sleep(50);
  const std::wstring exitCode = environment(L"PELLBROOK_FAKE_INSTALL_EXIT");
  return exitCode.empty() ? 0 : std::stoi(exitCode);
}
