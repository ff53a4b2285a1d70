#pragma once
// Conversions between the updater's UTF-16 texts (paths, options) and UTF-8
// (status records, error messages).
#include <string>
#include <string_view>

namespace pellbrook::updater {

// UTF-16 to UTF-8; a text with an unpaired surrogate cannot be converted and
// gives an empty result.
std::string toUtf8(std::u16string_view text);

// UTF-8 to UTF-16; each malformed sequence becomes one U+FFFD.
std::u16string fromUtf8(std::string_view bytes);

// Whether `bytes` are well-formed UTF-8 (no overlong forms, surrogates or
// values beyond U+10FFFF).
bool isValidUtf8(std::string_view bytes);

}  // namespace pellbrook::updater
