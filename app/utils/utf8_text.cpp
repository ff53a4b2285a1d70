/*
 * Checks UTF-8 one sequence at a time and converts whole texts to UTF-16 in a single forward pass.
 * The converter alternates between runs of ASCII and runs of other characters, and asks the
 * checker only about sequences that its three-byte shortcut does not take. Input it finds
 * malformed goes to Qt from the start, so a partly filled buffer is never returned.
 */
#include "utils/utf8_text.h"

#include <cstring>

namespace pellbrook::utf8 {

int sequenceLength(const char* begin, const char* end) {
  const auto* p = reinterpret_cast<const unsigned char*>(begin);
  const auto* e = reinterpret_cast<const unsigned char*>(end);
  if (p >= e) return 0;
  const unsigned char b = p[0];
  if (b < 0x80) return 1;
  int length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    // Only the second byte's range depends on the lead. Below A0 after E0, or below 90 after F0,
    // the form is overlong; above 9F after ED it is a surrogate; above 8F after F4 it exceeds
    // U+10FFFF.
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (e - p < length || p[1] < low || p[1] > high) return 0;
  for (int i = 2; i < length; ++i) {
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  }
  return length;
}

QString toQString(QByteArrayView bytes) {
  const qsizetype size = bytes.size();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (size == 0 || (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)) return QString::fromUtf8(bytes);
  const auto* end = p + size;
  QString out(size, Qt::Uninitialized);  // never more UTF-16 units than bytes
  auto* o = reinterpret_cast<char16_t*>(out.data());
  auto* const first = o;
  while (p < end) {
    if (*p < 0x80) {
      // A run of ASCII, eight bytes at a time where it can.
      while (end - p >= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        // A set top bit marks a non-ASCII byte somewhere in the word; the loop below still copies
        // the ASCII bytes before it.
        if (word & 0x8080808080808080ULL) break;
        for (int i = 0; i < 8; ++i) o[i] = p[i];
        o += 8;
        p += 8;
      }
      while (p < end && *p < 0x80) *o++ = *p++;
      continue;
    }
    // A run of other characters; the three-byte forms of the basic plane
    // (all of CJK) without the general check.
    while (p < end && *p >= 0x80) {
      const unsigned char b = *p;
      // E0 and ED stay out because their second byte has a narrower range. 题 is E9 A2 98: 0x9000 |
      // 0x880 | 0x18 = U+9898.
      if (b >= 0xE1 && b <= 0xEF && b != 0xED && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
        *o++ = char16_t(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
        p += 3;
        continue;
      }
      const int length = sequenceLength(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(end));
      if (length == 2) {
        *o++ = char16_t(((b & 0x1F) << 6) | (p[1] & 0x3F));
      } else if (length == 3) {
        *o++ = char16_t(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
      } else if (length == 4) {
        // U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D give D83D, its low ten bits 0x200
        // give DE00.
        const char32_t cp = (char32_t(b & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) |
                            (char32_t(p[2] & 0x3F) << 6) | char32_t(p[3] & 0x3F);
        *o++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
        *o++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        return QString::fromUtf8(bytes);  // malformed: Qt's replacement rules
      }
      p += length;
    }
  }
  out.truncate(o - first);
  return out;
}

}  // namespace pellbrook::utf8
