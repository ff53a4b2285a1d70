#pragma once

#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pellbrook {

// Where the QML of each routed page lives. Pages that are not built yet show
// the shared placeholder page, which says so in words for users.
class PageRegistry : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;
  Q_INVOKABLE QUrl pageUrl(const QString& page) const;
  // The address of a file of the app's QML module by its path there
  // ("ui/widgets/common/ImagePickerDialog.qml").
  Q_INVOKABLE static QUrl moduleFile(const QString& path);
  static bool isBuilt(const QString& page);
  // The placeholder's title: the title the route gave when it is text for
  // users, else a generic one. Never the page's
  // class name nor any other argument (an address may hold the user's id).
  Q_INVOKABLE static QString placeholderTitle(const QString& page, const QVariantMap& arguments);
};

}  // namespace pellbrook
