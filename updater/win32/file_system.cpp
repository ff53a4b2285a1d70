/*
 * Replaces files durably and turns system, runtime and library error texts into UTF-8.
 * systemErrorText() picks the source of the text by the error's category, and the helpers fall
 * back to the bare number when no text is found.
 */
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform.h"
#include "scoped_handle.h"
#include "text_encoding.h"
#include "wide_text.h"

namespace pellbrook::updater::platform {
namespace {

// The file's contents reach the disk before its new name does: a rename
// published before the data is flushed can leave the name on an empty file
// after a power cut.
bool flushFile(const std::filesystem::path& file) {
  // FlushFileBuffers needs a handle with write access, although nothing is written here. Full
  // sharing lets the open succeed beside other handles that permit it.
  const ScopedHandle handle(::CreateFileW(file.c_str(), GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) return false;
  return ::FlushFileBuffers(handle.get()) != 0;
}

// System messages end in a line break: "Denied.\r\n" becomes "Denied.", ready to stand inside a
// longer text.
std::string trimmedUtf8(const wchar_t* text, std::size_t length) {
  while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' || text[length - 1] == L' ')) {
    --length;
  }
  return toUtf8(fromWide(text, length));
}

std::string windowsMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  // The system allocates the buffer, hence the LocalFree below. Placeholders such as %1 are left
  // as they are, since no arguments are supplied for them.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length > 0 && buffer ? trimmedUtf8(buffer, length) : std::string();
  if (buffer) ::LocalFree(buffer);
  return text.empty() ? "system error " + std::to_string(code) : text;
}

std::string runtimeMessage(int code) {
  wchar_t buffer[256] = {};
  if (::_wcserror_s(buffer, 256, code) != 0) return "error " + std::to_string(code);
  return trimmedUtf8(buffer, std::wcslen(buffer));
}

}  // namespace

bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (!flushFile(from)) return false;
  // Without the copy flag, a target on another volume fails instead of being copied piecemeal.
  // Write-through returns only once the move is on disk.
  return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

std::string systemErrorText(const std::error_code& error) {
  // The same number means different things in the two categories: 5 is access denied for Windows
  // but an input/output error for the C runtime.
  if (error.category() == std::system_category()) return windowsMessage(static_cast<DWORD>(error.value()));
  if (error.category() == std::generic_category()) return runtimeMessage(error.value());
  return localTextToUtf8(error.message());
}

std::string localTextToUtf8(std::string_view text) {
  // Text that is already valid UTF-8 passes unchanged; converting it from the local code page
  // would garble its non-ASCII characters.
  if (isValidUtf8(text)) return std::string(text);
  // The first call only measures; the second fills a string of that length.
  const int length = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return toUtf8(fromUtf8(text));
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return toUtf8(fromWide(wide.data(), wide.size()));
}

// Call it straight after the failure, as a later system call may overwrite the code.
std::error_code lastSystemError() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  // An ordinal comparison does not depend on the user's locale, and the explicit lengths mean the
  // views need no terminator.
  return ::CompareStringOrdinal(reinterpret_cast<const wchar_t*>(a.data()), static_cast<int>(a.size()),
                                reinterpret_cast<const wchar_t*>(b.data()), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

}  // namespace pellbrook::updater::platform
