#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include <QCoro/QCoroTask>

#include "ui/page_model/page_model.h"

namespace pellbrook {

// What the sign-in, register and reset pages share: the first load after the
// entry transition.
class AuthPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ANONYMOUS

 public:
  explicit AuthPageModel(QObject* parent = nullptr);
  // Tests: a container and router of their own; the page counts as opened.
  AuthPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

 protected:
  // Runs once, after the page's entry transition while it is still shown.
  virtual QCoro::Task<> onEntered();
  void pageReady() override;
};

}  // namespace pellbrook
