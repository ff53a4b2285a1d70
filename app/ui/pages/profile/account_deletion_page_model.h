#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/navigation/app_router.h"

namespace pellbrook {

// The account deletion page: deletion is done by customer service, so the
// page only opens the customer-service web page. The app sends no deletion
// request itself.
class AccountDeletionPageModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(pellbrook::AppRouter* router READ router WRITE setRouter NOTIFY routerChanged)

 public:
  explicit AccountDeletionPageModel(QObject* parent = nullptr) : QObject(parent) {}

  AppRouter* router() const { return router_; }
  void setRouter(AppRouter* router);

  static QString customerServiceUrl();
  Q_INVOKABLE void openCustomerService();

 signals:
  void routerChanged();

 private:
  QPointer<AppRouter> router_;
};

}  // namespace pellbrook
