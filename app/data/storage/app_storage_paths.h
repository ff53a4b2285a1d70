#pragma once

#include <QString>

namespace pellbrook {

class AppStoragePaths {
 public:
  // The app's writable data folder: "<LOCALAPPDATA>/Ambervale/Pellbrook" when
  // LOCALAPPDATA is set (tests point it at a temporary folder), else the
  // platform's application-data folder. Not created here.
  static QString writableDataDirectory();
};

}  // namespace pellbrook
