#pragma once

// The checks that read the app's own sources (colours and text sizes from the
// theme, user texts in Chinese) walk them the same way: every line of every
// file, each finding reported as "file:line: what".

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace pellbrook::test {

// What one line breaks: empty when it keeps the rule.
using LineCheck = std::function<QStringList(const QString& line)>;
// A check for the next file; one that reads across lines starts afresh in each.
using FileCheck = std::function<LineCheck()>;

struct SourceScan {
  int files = 0;
  // "shown path:line: findings of the line"
  QStringList findings;
  QStringList unreadable;
};

inline void scanFile(const QString& path, const QString& shown, const LineCheck& check, SourceScan& scan) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    scan.unreadable << path;
    return;
  }
  ++scan.files;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i) {
    const QStringList found = check(lines[i]);
    if (!found.isEmpty()) {
      scan.findings << QStringLiteral("%1:%2: %3").arg(shown).arg(i + 1).arg(found.join(QLatin1Char(' ')));
    }
  }
}

// The app's QML as compiled into the test program, but for the folders
// (":/Pellbrook/ui/theme/", …) left out.
inline SourceScan scanAppQml(const FileCheck& checkOfFile, const QStringList& leftOut = {}) {
  SourceScan scan;
  QDirIterator it(QStringLiteral(":/Pellbrook"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (std::any_of(leftOut.begin(), leftOut.end(), [&](const QString& folder) { return path.startsWith(folder); })) {
      continue;
    }
    scanFile(path, path.mid(2), checkOfFile(), scan);
  }
  return scan;
}

// The C++ (.cpp, .h) under the given folders of app/, named from app/.
inline SourceScan scanAppCpp(const QStringList& folders, const FileCheck& checkOfFile) {
  const QDir app(QStringLiteral(PELLBROOK_TESTS_DIR "/../app"));
  SourceScan scan;
  for (const QString& folder : folders) {
    QDirIterator it(app.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      scanFile(path, app.relativeFilePath(path), checkOfFile(), scan);
    }
  }
  return scan;
}

// A check with nothing to carry from line to line, for every file.
inline FileCheck everyFile(LineCheck check) {
  return [check = std::move(check)] { return check; };
}

}  // namespace pellbrook::test
