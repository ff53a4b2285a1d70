#pragma once

#include "ui/pages/auth/code_form_model.h"

namespace pellbrook {

// The reset page: phone number, SMS code and the new password twice; then the
// sign-in page. It adds no time-out of its own to the API client's.
class ForgotPasswordPageModel : public pellbrook::CodeFormModel {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit ForgotPasswordPageModel(QObject* parent = nullptr);
  ForgotPasswordPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

 protected:
  std::function<QCoro::Task<>()> makeCodeRequest(std::shared_ptr<AuthService> service) const override;
  std::function<QCoro::Task<>()> makeSubmitRequest(std::shared_ptr<AuthService> service) const override;
};

}  // namespace pellbrook
