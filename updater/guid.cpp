/*
 * Formats GUID values as braced text and makes new job identities from GUIDs the platform
 * generates.
 */
#include "guid.h"

#include <stdexcept>

#include "platform.h"

namespace pellbrook::updater {
namespace {

// Writes exactly `digits` digits from the highest down, keeping leading zeros: 0xAB with 4 digits
// gives "00AB".
void appendHex(std::u16string& out, std::uint64_t value, int digits) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 0xF]);
}

}  // namespace

std::u16string formatGuidText(const Guid& guid) {
  std::u16string text(1, u'{');
  appendHex(text, guid.data1, 8);
  text.push_back(u'-');
  appendHex(text, guid.data2, 4);
  text.push_back(u'-');
  appendHex(text, guid.data3, 4);
  text.push_back(u'-');
  for (std::size_t i = 0; i < guid.data4.size(); ++i) {
    // The eight bytes split into two and six, giving the last groups of 4 and 12 digits.
    if (i == 2) text.push_back(u'-');
    appendHex(text, guid.data4[i], 2);
  }
  text.push_back(u'}');
  return text;
}

std::u16string createUpdateJobId() {
  const auto guid = platform::generateGuid();
  if (!guid) throw std::runtime_error("Cannot create update job identity");
  return formatGuidText(*guid);
}

}  // namespace pellbrook::updater
