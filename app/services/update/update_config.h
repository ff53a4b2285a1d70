#pragma once

#include <QString>
#include <QUrl>

#include <chrono>

namespace pellbrook {

// Where the update client may fetch from, where it keeps its files and how
// long it waits. Production values come from the build settings; tests build
// their own (a local http origin, short waits).
struct UpdateConfig {
  // Only addresses with exactly this scheme and host are fetched.
  QString allowedScheme = QStringLiteral("https");
  QString allowedHost;
  QUrl manifestUri;
  // "<LOCALAPPDATA>/Ambervale/Pellbrook/updates", or under the temp folder.
  QString updatesDirectory;
  // The folder of the running program; the updater program lies next to it.
  QString installDirectory;
  int installedVersionCode = 0;

  std::chrono::milliseconds requestTimeout{30'000};
  std::chrono::milliseconds checkInterval{std::chrono::seconds(21'600)};
  std::chrono::milliseconds statusPollInterval{250};
  std::chrono::milliseconds handOffTimeout{std::chrono::seconds(180)};
  std::chrono::milliseconds privacyCheckInterval{100};

  static UpdateConfig defaults();
  static QString defaultUpdatesDirectory();
};

// The updater program's file name in the install folder and in each job folder.
QString updaterProgramName();

}  // namespace pellbrook
