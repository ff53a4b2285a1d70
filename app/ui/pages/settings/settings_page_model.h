#pragma once

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "ui/page_model/page_model.h"

namespace pellbrook {

// The settings menu: the account, the question-bank update, the agreement
// pages, the about page, and a confirmed sign-out.
class SettingsPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  // Rows {key, title} in the menu's order; the account rows only for a member.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
  Q_PROPERTY(bool signingOut READ signingOut NOTIFY changed)

 public:
  explicit SettingsPageModel(QObject* parent = nullptr) : PageModel(parent) {}
  // Tests: ends with componentComplete(), as QML would.
  SettingsPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  QVariantList rows() const;
  // A member's own account (formalAccount): a guest session is not one.
  bool signedIn() const;
  bool signingOut() const { return signingOut_; }

  // A menu row by its key.
  Q_INVOKABLE void openRow(const QString& key);
  // "退出登录": asks for the confirmation (nothing while a sign-out runs).
  Q_INVOKABLE void requestSignOut();
  // The confirmation's "取消".
  Q_INVOKABLE void cancelSignOut();
  // The confirmation's "确定".
  Q_INVOKABLE void confirmSignOut();
  QCoro::Task<> signOut();

 signals:
  void changed();
  // The page opens the confirmation dialog.
  void signOutConfirmationRequested();

 protected:
  void pageReady() override;

 private:
  bool signingOut_ = false;
};

}  // namespace pellbrook
