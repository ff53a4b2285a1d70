#pragma once

#include <QByteArrayView>
#include <QString>

namespace pellbrook::utf8 {

// The length (1 to 4) of the well-formed UTF-8 sequence (RFC 3629: no
// overlong forms, no surrogates, nothing above U+10FFFF) that starts at `p`,
// or 0 when none does.
int sequenceLength(const char* p, const char* end);

// Exactly QString::fromUtf8(bytes), several times faster on the mostly
// Chinese texts of the question bank. Anything but plain well-formed text
// (a malformed sequence, a leading byte order mark) is left to Qt.
QString toQString(QByteArrayView bytes);

}  // namespace pellbrook::utf8
