#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include <QCoro/QCoroTask>

#include "ui/page_model/page_model.h"

namespace pellbrook {

// What the sign-in, register and reset pages share: the first load after the
// entry transition and the snack-bar messages they raise.
class AuthPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ANONYMOUS

 public:
  static constexpr int kSnackBarMs = 4000;

  explicit AuthPageModel(QObject* parent = nullptr);
  // Tests: a container and router of their own; the page counts as opened.
  AuthPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

 signals:
  // A snack-bar message; `failure` draws it as a failure's.
  void snackBar(const QString& text, int durationMs, bool failure);

 protected:
  // Runs once, after the page's entry transition while it is still shown.
  virtual QCoro::Task<> onEntered();
  void pageReady() override;
  void showMessage(const QString& text, bool failure = false) { emit snackBar(text, kSnackBarMs, failure); }
  void showFailure(const QString& text) { showMessage(text, true); }
};

}  // namespace pellbrook
