#pragma once

// The channel: a random text the app gives each loaded entry document. The
// page must echo it in every message after the handshake, and the app
// delivers answers only while the page still holds it.
#include <QString>

namespace pellbrook {

// 24 bytes of a secure random source as 48 lower-case hex digits.
QString randomHostedExamChannel();
// 16 to 128 letters, digits, "_" or "-".
bool isValidHostedExamChannel(const QString& channel);

}  // namespace pellbrook
