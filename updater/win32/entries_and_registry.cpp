/*
 * Windows calls for classifying a path, copying a file and writing a registry string, with
 * failures returned as values.
 */
#include <windows.h>

#include "platform.h"
#include "wide_text.h"

namespace pellbrook::updater::platform {

EntryKind inspectEntry(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  // A missing path ends up here too.
  if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::unreadable;
  // Tested before the folder attribute, because a junction carries both and would otherwise pass
  // for an ordinary folder.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EntryKind::linkOrReparsePoint;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::folder;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::other;
  return EntryKind::regularFile;
}

std::error_code copyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  // FALSE lets the copy replace an existing target.
  if (::CopyFileW(from.c_str(), to.c_str(), FALSE)) return {};
  return lastSystemError();
}

bool writeRegistryString(RegistryHive hive, const std::u16string& key, const std::u16string& valueName,
                         const std::u16string& value) {
  HKEY opened = nullptr;
  const HKEY root = hive == RegistryHive::localMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  // The key must exist already; the 64-bit view is used even from a 32-bit process.
  if (::RegOpenKeyExW(root, asWide(key), 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &opened) != ERROR_SUCCESS) {
    return false;
  }
  // REG_SZ data is counted in bytes with its terminator: "1.2" takes (3 + 1) * 2 = 8.
  const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(char16_t));
  const LONG written = ::RegSetValueExW(opened, asWide(valueName), 0, REG_SZ,
                                        reinterpret_cast<const BYTE*>(value.c_str()), bytes);
  ::RegCloseKey(opened);
  return written == ERROR_SUCCESS;
}

}  // namespace pellbrook::updater::platform
