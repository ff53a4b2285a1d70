#pragma once

#include <QString>

namespace pellbrook {

// A GUID value: its canonical text (36 lower-case hexadecimal characters in
// groups of 8-4-4-4-12).
class Guid {
 public:
  explicit Guid(QString canonical) : text_(std::move(canonical)) {}

  // A new random (version 4) GUID.
  static Guid create();
  // A new random (version 4) GUID in the "N" form: 32 digits, no separators.
  static QString newGuidStr();

  // "N": no separators; "B": in braces; "P": in parentheses; anything else: canonical.
  QString toString(const QString& format = QStringLiteral("D")) const;
  const QString& text() const { return text_; }

  friend bool operator==(const Guid&, const Guid&) = default;

 private:
  QString text_;
};

}  // namespace pellbrook
