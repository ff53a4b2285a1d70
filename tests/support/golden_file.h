#pragma once
// Golden files: expected outputs kept as files under tests/. A test compares
// its output with the file's text; with PELLBROOK_UPDATE_GOLDEN=1 it writes
// the output instead (then read the diff before committing it).

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace pellbrook::test {

inline QString goldenPath(const QString& relativePath) {
  return QStringLiteral(PELLBROOK_TESTS_DIR "/") + relativePath;
}

// The file's text without its final line break; "" (and a failure) when it cannot be read.
inline QString readGolden(const QString& relativePath) {
  QFile file(goldenPath(relativePath));
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "no golden file " << file.fileName().toStdString();
    return {};
  }
  QString text = QString::fromUtf8(file.readAll());
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text;
}

// Expects `actual` to equal the golden file (or rewrites it, see above).
inline void expectGolden(const QString& relativePath, const QString& actual) {
  if (qEnvironmentVariable("PELLBROOK_UPDATE_GOLDEN") == QLatin1String("1")) {
    QFile file(goldenPath(relativePath));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.fileName().toStdString();
    file.write(actual.toUtf8() + '\n');
    return;
  }
  EXPECT_EQ(actual, readGolden(relativePath)) << "differs from " << relativePath.toStdString();
}

}  // namespace pellbrook::test
