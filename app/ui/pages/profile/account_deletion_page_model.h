#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/page_model/page_model.h"

namespace pellbrook {

// The account deletion page: deletion is done by customer service, so the
// page only opens the customer-service web page. The app sends no deletion
// request itself.
class AccountDeletionPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT

 public:
  using PageModel::PageModel;

  static QString customerServiceUrl();
  Q_INVOKABLE void openCustomerService();
};

}  // namespace pellbrook
