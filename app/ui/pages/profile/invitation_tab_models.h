#pragma once

#include <QString>
#include <QVariantList>

#include <memory>

#include <QCoro/QCoroTask>

#include "ui/page_model/page_model.h"
#include "ui/widgets/common/row_list_model.h"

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
  // activatedAt ("yyyy-MM-dd" or "未激活"), amount ("¥5.00"), canWithdraw;
  // keyed by id: a claim changes its own card.
  Q_PROPERTY(pellbrook::RowListModel* rows READ rowModel CONSTANT)
  Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
  Q_PROPERTY(QString demonstrationNotice READ demonstrationNotice CONSTANT)

 public:
  explicit InvitationHistoryTabModel(QObject* parent = nullptr);
  InvitationHistoryTabModel(std::shared_ptr<state::Container> container, AppRouter* router,
                            QObject* parent = nullptr);

  RowListModel* rowModel() const { return rows_; }
  QVariantList rows() const { return rows_->toList(); }
  static QString emptyText() { return QStringLiteral("暂无邀请记录"); }
  static QString demonstrationNotice() { return QStringLiteral("以下为演示数据，提现申请不会真实到账"); }
  // What a claim on a demonstration record says: it is marked, nothing was submitted.
  static inline const QString kDemonstrationWithdrawalText =
      QStringLiteral("演示数据：已标记为已返现，并未提交提现申请");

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

  RowListModel* rows_ = new RowListModel(QStringLiteral("id"), this);
};

}  // namespace pellbrook
