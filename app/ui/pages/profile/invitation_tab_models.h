#pragma once

#include <QString>
#include <QVariantList>

#include <memory>

#include <QCoro/QCoroTask>

#include "ui/page_model/page_model.h"

namespace pellbrook {

// "我的邀请": the rules and the signed-in user's link, which "复制链接" puts
// on the clipboard. The page shows what the link does, not the link: it
// carries the user's account id, which is no text for people. Signed out, the tab's error reads "用户未登录"; another
// user's sign-in brings that user's link.
class InvitationInfoTabModel : public PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString rules READ rules NOTIFY changed)
  Q_PROPERTY(QString link READ link NOTIFY changed)
  Q_PROPERTY(QString linkNote READ linkNote NOTIFY changed)

 public:
  explicit InvitationInfoTabModel(QObject* parent = nullptr);
  InvitationInfoTabModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  QString rules() const { return rules_; }
  QString link() const { return link_; }
  // In the link's place: what it does; empty without a link.
  QString linkNote() const;
  Q_INVOKABLE void copyLink();

 signals:
  void changed();

 protected:
  void pageReady() override;
  void reload() override;
  void signedInUserChanged() override;

 private:
  void update();

  QString rules_;
  QString link_;
};

// "邀请记录": one card per invited friend; "申请提现" on a card whose friend is
// activated and whose cash-back is not claimed yet. The records are the
// programme's demonstration data, and the tab says so above them.
class InvitationHistoryTabModel : public PageModel {
  Q_OBJECT
  QML_ELEMENT
  // Each: id, nickname, maskedPhone, activated and claimed ("是"/"否"),
  // activatedAt ("yyyy-MM-dd" or "未激活"), amount ("¥5.00"), canWithdraw.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
  Q_PROPERTY(QString demonstrationNotice READ demonstrationNotice CONSTANT)

 public:
  explicit InvitationHistoryTabModel(QObject* parent = nullptr);
  InvitationHistoryTabModel(std::shared_ptr<state::Container> container, AppRouter* router,
                            QObject* parent = nullptr);

  QVariantList rows() const { return rows_; }
  static QString emptyText() { return QStringLiteral("暂无邀请记录"); }
  static QString demonstrationNotice() { return QStringLiteral("以下为演示数据，提现申请不会真实到账"); }

  // "申请提现" of a card. A second press while one waits sends a second claim.
  Q_INVOKABLE void withdraw(const QString& recordId);

 signals:
  void changed();

 protected:
  void pageReady() override;
  void reload() override;

 private:
  void update();
  QCoro::Task<> withdrawTask(QString recordId);

  QVariantList rows_;
};

}  // namespace pellbrook
