#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/page_model/page_model.h"

namespace pellbrook {

// A page model whose rows are deleted only once the user confirms: a row's
// 删除 asks (the dialog opens), the dialog's confirm runs the deletion, its
// cancel or closing it keeps the row. One question is open at a time.
class DeleteConfirmingPageModel : public PageModel {
  Q_OBJECT
  QML_ANONYMOUS
  // The confirmation is open: a row waits for the user's answer.
  Q_PROPERTY(bool deleteConfirmationOpen READ deleteConfirmationOpen NOTIFY deleteConfirmationChanged)

 public:
  using PageModel::PageModel;

  bool deleteConfirmationOpen() const { return !pendingDelete_.isEmpty(); }

  Q_INVOKABLE void askDelete(const QString& id);
  Q_INVOKABLE void confirmDelete();
  Q_INVOKABLE void cancelDelete();

 signals:
  void deleteConfirmationChanged();

 protected:
  // Whether the user may be asked about `id` now (not while it is being deleted, say).
  virtual bool mayAskDelete(const QString& id) const {
    Q_UNUSED(id)
    return true;
  }
  // The user confirmed: delete `id`.
  virtual void deleteConfirmed(const QString& id) = 0;

 private:
  QString pendingDelete_;  // the row the open confirmation is about
};

}  // namespace pellbrook
