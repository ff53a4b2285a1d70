/*
 * Finds the helper programs in the folder of the running test executable, taken from its module
 * path, so that the tests work from whatever current folder they are started in.
 */
#pragma once
// The programs built beside the test executable.
#include <windows.h>

#include <filesystem>
#include <string>

#include "wide_text.h"

namespace pellbrook::updater::testing {

inline std::filesystem::path testProgram(const std::u16string& name) {
  wchar_t own[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, own, MAX_PATH);
  return std::filesystem::path(fromWide(own, length)).parent_path() / name;
}

inline std::u16string helperProgram() { return testProgram(u"updater_win32_test_helper.exe").u16string(); }

}  // namespace pellbrook::updater::testing
