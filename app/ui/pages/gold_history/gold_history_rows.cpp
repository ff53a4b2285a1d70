/*
 * Turns a ledger entry into the texts of its card. goldHistoryRow() puts the card together and the
 * other functions supply its parts, with a general wording wherever the entry lacks a detail.
 */
#include "ui/pages/gold_history/gold_history_rows.h"

#include <QHash>
#include <QStringList>

#include "core/time/shown_time.h"

namespace pellbrook {

QString goldSceneTitle(const QString& scene) {
  // Built on the first call and kept for later ones.
  static const QHash<QString, QString> titles{
      {QStringLiteral("daily_punch_reward"), QStringLiteral("每日在线奖励")},
      {QStringLiteral("comment_reward"), QStringLiteral("评论奖励")},
      {QStringLiteral("douyin_reward"), QStringLiteral("抖音关注奖励")},
      {QStringLiteral("resource_purchase_debit"), QStringLiteral("资源购买扣减")},
      {QStringLiteral("resource_sale_credit"), QStringLiteral("资源售出收入")},
      {QStringLiteral("resource_feedback_refund"), QStringLiteral("资源反馈返还")},
      {QStringLiteral("account_merge_credit"), QStringLiteral("账号合并金币迁移")},
      {QStringLiteral("manual_adjust"), QStringLiteral("后台手工调整")},
  };
  // A scene without an entry above still gets a title.
  return titles.value(scene, QStringLiteral("金币变动"));
}

QString goldHistorySubtitle(const GoldHistoryItem& item) {
  QStringList parts;
  // The counterparty is named only when there is no resource title, so the two never stand
  // together.
  if (!item.resourceTitle.isEmpty()) {
    parts << item.resourceTitle;
  } else if (!item.counterpartyNickName.isEmpty()) {
    parts << QStringLiteral("对方：") + item.counterpartyNickName;
  }
  if (item.createTime) parts << shownTime(*item.createTime, QStringLiteral("MM-dd HH:mm"));
  return parts.isEmpty() ? QStringLiteral("余额变化记录") : parts.join(QStringLiteral(" · "));
}

// For -5 the unsigned subtraction wraps round to 5, giving "-5"; the lowest value gives
// "-9223372036854775808" without signed overflow.
QString goldAmountText(qint64 delta) {
  // The magnitude as an unsigned number: the most negative delta has none as a signed one.
  const quint64 magnitude = delta < 0 ? quint64(0) - quint64(delta) : quint64(delta);
  return (delta < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(magnitude);
}

// The entry's own title wins over the scene's. The test for gain treats 0 as goldAmountText()
// does, so "+0" is marked as a gain.
QVariantMap goldHistoryRow(const GoldHistoryItem& item) {
  return {
      {QStringLiteral("id"), item.id},
      {QStringLiteral("title"), item.title.isEmpty() ? goldSceneTitle(item.scene) : item.title},
      {QStringLiteral("subtitle"), goldHistorySubtitle(item)},
      {QStringLiteral("amount"), goldAmountText(item.delta)},
      {QStringLiteral("gain"), item.delta >= 0},
      {QStringLiteral("balance"), QStringLiteral("变更后余额：") + QString::number(item.balanceAfter)},
  };
}

}  // namespace pellbrook
