#pragma once

#include <QTemporaryDir>

#include <memory>

#include "core/platform/preferences_store.h"

namespace pellbrook::test {

// A fresh data folder for one test: LOCALAPPDATA points at it while the object
// lives, so everything the app writes stays inside, and the folders where
// older installations kept their databases are empty folders inside it too:
// a start that finds no user database would otherwise copy one from the
// machine's own profile, which other tests running at the same time write.
class TempDataFolder {
 public:
  TempDataFolder();
  ~TempDataFolder();
  TempDataFolder(const TempDataFolder&) = delete;
  TempDataFolder& operator=(const TempDataFolder&) = delete;

  QString localAppData() const { return dir_.path(); }
  // <LOCALAPPDATA>/Ambervale/Pellbrook
  QString dataFolder() const;
  std::shared_ptr<PreferencesStore> openPreferences() const;

 private:
  QTemporaryDir dir_;
  QByteArray previous_;
  bool hadPrevious_;
};

}  // namespace pellbrook::test
