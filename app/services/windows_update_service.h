#pragma once

#include <QObject>

#include <functional>

#include "core/state/provider.h"

namespace pellbrook {

// The desktop update client: checks at start and every 21600 s and calls the
// update-ready callback when an installer is verified and ready.
class WindowsUpdateService : public QObject {
  Q_OBJECT
 public:
  void start(std::function<void()> onUpdateReady);
  bool started() const { return started_; }

 private:
  bool started_ = false;
  std::function<void()> onUpdateReady_;
};

inline const state::Provider<std::shared_ptr<WindowsUpdateService>> windowsUpdateServiceProvider(
    [](state::Ref&) { return std::make_shared<WindowsUpdateService>(); },
    QStringLiteral("windowsUpdateServiceProvider"));

}  // namespace pellbrook
