#pragma once

#include <QCoro/QCoroTask>

#include "ui/widgets/account_form/account_form_page_model.h"

namespace pellbrook {

// The phone change page: the current number read-only, the new one (digits
// only, at most 11). Success re-reads the user and closes the page.
class ChangePhonePageModel : public pellbrook::AccountFormPageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString currentPhone READ currentPhone NOTIFY changed)
  Q_PROPERTY(QString newPhone READ newPhone WRITE setNewPhone NOTIFY changed)
  Q_PROPERTY(QString newPhoneError READ newPhoneError NOTIFY changed)

 public:
  static constexpr int kMaxDigits = 11;

  using AccountFormPageModel::AccountFormPageModel;

  // The signed-in user's number, trimmed (empty when none).
  QString currentPhone() const;
  const QString& newPhone() const { return newPhone_; }
  // Keeps only digits, at most 11; what else was typed has no effect.
  void setNewPhone(const QString& text);
  const QString& newPhoneError() const { return newPhoneError_; }

  // The button and the field's done key (ignored while one runs).
  Q_INVOKABLE void submit();
  QCoro::Task<> submitNewPhone();

 protected:
  void formReady() override;

 private:
  bool validate();

  QString newPhone_;
  QString newPhoneError_;
  bool checked_ = false;
};

}  // namespace pellbrook
