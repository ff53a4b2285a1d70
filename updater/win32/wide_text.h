/*
 * Converts between u16string and wchar_t text by reinterpreting the same 16-bit units, with no
 * transcoding.
 */
#pragma once
// The updater's UTF-16 texts are the system's wide strings.
#include <string>
#include <string_view>
#include <cwchar>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide strings are UTF-16");

namespace pellbrook::updater {

// The pointer borrows the string's buffer, so it holds only while text lives unchanged.
inline const wchar_t* asWide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

inline std::u16string fromWide(const wchar_t* text, std::size_t length) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

inline std::u16string fromWide(const wchar_t* text) { return fromWide(text, std::wcslen(text)); }

}  // namespace pellbrook::updater
