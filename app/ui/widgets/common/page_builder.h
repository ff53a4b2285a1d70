#pragma once

#include <QObject>
#include <QQuickItem>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pellbrook {

// Builds a page with the properties it is handed already set when it
// completes: a page model bound to them starts with its arguments and loads
// once, instead of loading with empty ones and again when they arrive.
class PageBuilder : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;
  // The page at `url` as a child of `parent`, in its context, with each of
  // `properties` the page declares (the others are left out, as a page only
  // takes what it asks for); null, with the errors logged, when it cannot be
  // built.
  Q_INVOKABLE QQuickItem* build(const QUrl& url, QQuickItem* parent, const QVariantMap& properties) const;
};

}  // namespace pellbrook
