#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace pellbrook {

// Where the QML of each routed page lives. Pages that are not built yet show
// the shared placeholder page (their name and arguments).
class PageRegistry : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;
  Q_INVOKABLE QUrl pageUrl(const QString& page) const;
  static bool isBuilt(const QString& page);
};

}  // namespace pellbrook
