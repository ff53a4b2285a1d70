/*
 * Converts between UTF-16 and UTF-8 one code point at a time, through the two append helpers. The
 * directions treat bad input differently: toUtf8 gives up the whole text, while fromUtf8 puts in a
 * replacement character and goes on. isValidUtf8 builds on both by decoding and, in doubt,
 * encoding back.
 */
#include "text_encoding.h"

namespace pellbrook::updater {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The lead byte holds the top bits and each further byte six more. U+4E2D takes the three-byte
// form: 0x4E2D >> 12 is 4, giving E4, then B8 and AD.
void appendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

void appendUtf16(std::u16string& out, char32_t codePoint) {
  if (codePoint < 0x10000) {
    out.push_back(static_cast<char16_t>(codePoint));
  } else {
    // The 20 bits above 0x10000 are split into two halves of ten. U+1F600 has offset 0xF600, so
    // the pair is D83D DE00; toUtf8 reverses this sum.
    const char32_t offset = codePoint - 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
  }
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::string toUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (isHighSurrogate(unit)) {
      // The length is tested first, so a high surrogate at the very end does not read past the
      // text.
      if (i + 1 >= text.size() || !isLowSurrogate(text[i + 1])) return {};
      const char32_t codePoint = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
      appendUtf8(out, codePoint);
      ++i;
    } else if (isLowSurrogate(unit)) {
      return {};
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

std::u16string fromUtf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    // Lead byte: sequence length and the allowed range of the second byte,
    // which rules out overlong forms, surrogates and values above U+10FFFF.
    std::size_t length = 0;
    char32_t codePoint = 0;
    // The usual range of a second byte, narrowed below for four leads. E0 80 would spell a value
    // under U+0800 in too many bytes, ED A0 would start a surrogate, F0 80 would stay under
    // U+10000, and F4 90 would pass U+10FFFF.
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      codePoint = lead & 0x0F;
      if (lead == 0xE0) secondLow = 0xA0;
      if (lead == 0xED) secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      codePoint = lead & 0x07;
      if (lead == 0xF0) secondLow = 0x90;
      if (lead == 0xF4) secondHigh = 0x8F;
    } else {
      // Reached by a stray continuation byte and by C0, C1 and F5 to FF, which cannot begin a
      // sequence. One byte is skipped.
      out.push_back(kReplacementCharacter);
      ++i;
      continue;
    }
    // Consume the longest valid prefix; a broken sequence yields one replacement.
    std::size_t consumed = 1;
    bool complete = true;
    for (; consumed < length; ++consumed) {
      if (i + consumed >= bytes.size()) {
        complete = false;
        break;
      }
      const auto byte = static_cast<unsigned char>(bytes[i + consumed]);
      const bool inRange = consumed == 1 ? (byte >= secondLow && byte <= secondHigh) : isContinuation(byte);
      if (!inRange) {
        complete = false;
        break;
      }
      codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    if (complete) {
      appendUtf16(out, codePoint);
    } else {
      out.push_back(kReplacementCharacter);
    }
    // The byte that broke a sequence is not counted, so it is read again as a lead: E4 B8 41 gives
    // one U+FFFD and then the letter A. consumed is at least 1, so the loop always advances.
    i += consumed;
  }
  return out;
}

// The bytes EF BF BD decode to U+FFFD and encode back unchanged, so they pass. A lone FF also
// decodes to U+FFFD but comes back as those three bytes and fails the comparison.
bool isValidUtf8(std::string_view bytes) {
  const std::u16string decoded = fromUtf8(bytes);
  if (decoded.find(static_cast<char16_t>(kReplacementCharacter)) == std::u16string::npos) return true;
  // A U+FFFD that was in the text itself is no fault: encode back and compare.
  return toUtf8(decoded) == bytes;
}

}  // namespace pellbrook::updater
