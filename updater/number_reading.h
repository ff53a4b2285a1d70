#pragma once
// Reads the decimal numbers of option values: the leading digits count, any
// text after them is ignored.
#include <cstdint>
#include <string_view>

namespace pellbrook::updater {

// Raises an error when the text does not begin with a digit or the number
// does not fit the type.
std::uint32_t readUnsigned32(std::u16string_view text);
std::uint64_t readUnsigned64(std::u16string_view text);

}  // namespace pellbrook::updater
