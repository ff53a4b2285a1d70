#pragma once

#include <QString>

#include <cstdio>

namespace pellbrook {

// A plain diagnostic console line (no time prefix), as the data services print them.
inline void consolePrint(const QString& line) {
  const QByteArray bytes = line.toUtf8() + '\n';
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
  std::fflush(stdout);
}

}  // namespace pellbrook
