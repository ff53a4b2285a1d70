#include <windows.h>

#include "platform.h"

namespace pellbrook::updater::platform {

bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

std::error_code lastSystemError() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return ::CompareStringOrdinal(reinterpret_cast<const wchar_t*>(a.data()), static_cast<int>(a.size()),
                                reinterpret_cast<const wchar_t*>(b.data()), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

}  // namespace pellbrook::updater::platform
