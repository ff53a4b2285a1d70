#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace pellbrook {

// The app's router: the current location (path and query) and navigation to
// another location. One router per app generation; restartApp makes a new one.
class AppRouter : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the bootstrap")
  Q_PROPERTY(QString location READ location NOTIFY locationChanged)
  Q_PROPERTY(QString path READ path NOTIFY locationChanged)

 public:
  static inline const QString kInitialLocation = QStringLiteral("/home");

  explicit AppRouter(QString initialLocation = kInitialLocation);

  const QString& location() const { return location_; }
  // The location without its query.
  QString path() const;

  Q_INVOKABLE void go(const QString& location);

  void dispose();
  bool disposed() const { return disposed_; }

 signals:
  void locationChanged();

 private:
  QString location_;
  bool disposed_ = false;
};

std::shared_ptr<AppRouter> createRouter();

}  // namespace pellbrook
