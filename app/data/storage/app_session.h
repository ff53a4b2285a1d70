#pragma once

#include <QString>

#include <QCoro/QCoroTask>

namespace pellbrook {

// The legacy session still used by the resource upload: an installation id and
// a session token left in the preferences by an earlier version of the app.
class AppSession {
 public:
  static AppSession& instance();

  // Runs its body once per process.
  QCoro::Task<> init();
  // Forgets the legacy session token: on every sign-out (the user's, or one the
  // server reported) and when a new app generation starts.
  void clear() { token_.clear(); }

  const QString& id() const { return id_; }
  const QString& token() const { return token_; }
  bool initialized() const { return initialized_; }

  void resetForTesting();

 private:
  AppSession();
  QString id_;
  QString token_;
  bool initialized_ = false;
};

QCoro::Task<> initAppSession();

}  // namespace pellbrook
