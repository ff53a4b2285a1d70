#pragma once

#include <QString>

namespace pellbrook {

// The signature of form uploads: lower-case hex MD5 of the UTF-8 text followed
// by the build's salt, which the server shares.
class ApiSignature {
 public:
  static QString generate(const QString& text);
};

}  // namespace pellbrook
