#pragma once

#include <QString>

#include <vector>

namespace pellbrook {

// One library the app ships, with its licence text among the resources.
struct OpenSourceLibrary {
  QString name;
  QString version;  // "" when the build cannot tell
  QString licence;  // the licence's short name
  QString textFile; // under ":/licenses/"
};

// Every library the app ships: Qt first, then what it builds on.
const std::vector<OpenSourceLibrary>& openSourceLibraries();

// The full licence text of a library (empty when the resource is missing).
QString licenceText(const OpenSourceLibrary& library);

}  // namespace pellbrook
