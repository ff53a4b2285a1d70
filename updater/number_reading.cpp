/*
 * Reads the decimal number at the start of a text, sharing one bounded reader between the 32-bit
 * and 64-bit forms. Text after the digits is ignored, so "12abc" gives 12.
 */
#include "number_reading.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "text_encoding.h"

namespace pellbrook::updater {
namespace {

bool isDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// No sign and no leading blanks: a "-1" must not wrap around to a huge value.
std::uint64_t readLeadingNumber(std::u16string_view text, std::uint64_t maximum) {
  if (text.empty() || !isDigit(text.front())) {
    throw std::runtime_error("Invalid number: \"" + toUtf8(text) + "\"");
  }
  std::uint64_t value = 0;
  for (const char16_t unit : text) {
    if (!isDigit(unit)) break;
    const std::uint64_t digit = unit - u'0';
    // Tests before multiplying, so `value` cannot overflow. For the 32-bit maximum 4294967295,
    // 429496729 may take a 5 but not a 6.
    if (value > (maximum - digit) / 10) {
      throw std::runtime_error("Number out of range: \"" + toUtf8(text) + "\"");
    }
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

std::uint32_t readUnsigned32(std::u16string_view text) {
  return static_cast<std::uint32_t>(readLeadingNumber(text, std::numeric_limits<std::uint32_t>::max()));
}

std::uint64_t readUnsigned64(std::u16string_view text) {
  return readLeadingNumber(text, std::numeric_limits<std::uint64_t>::max());
}

}  // namespace pellbrook::updater
