#pragma once

#include <QObject>

#include <memory>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"
#include "data/storage/storage_service.h"
#include "ui/theme/app_theme.h"

namespace pellbrook {

// The app's theme: built from the stored theme name (absent: "Default") and
// switched by the theme dialog.
class ThemeNotifier : public QObject {
  Q_OBJECT
 public:
  explicit ThemeNotifier(std::shared_ptr<StorageService> storage);

  const ThemeData& state() const { return state_; }
  // Switches at once to a theme of the table and stores its name; any other
  // name is ignored. A failed store is only logged; the theme stays in use.
  QCoro::Task<> setTheme(QString name);

 signals:
  void changed();

 private:
  std::shared_ptr<StorageService> storage_;
  ThemeData state_;
};

extern const state::NotifierProvider<ThemeNotifier> themeProvider;

}  // namespace pellbrook
