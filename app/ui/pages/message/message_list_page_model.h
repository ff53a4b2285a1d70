#pragma once

#include <QString>
#include <QVariantList>

#include <memory>
#include <vector>

#include "data/areas/messages/message_records.h"
#include "data/areas/messages/messages_service.h"
#include "ui/page_model/paged_list_page_model.h"
#include "ui/widgets/common/row_list_model.h"

namespace pellbrook {

// "消息": the user's messages (replies and likes), newest as the server
// orders them, a page more as the list nears its end. Each page that arrives
// marks its unread messages read and then has the home's unread count
// fetched again. A refresh keeps the list on screen while it runs (a failed
// one keeps it too, and says so); a failed first load is the error view
// "消息加载失败", a failed further page the footer's "重试".
class MessageListPageModel : public PagedListPageModel<MessageList> {
  Q_OBJECT
  QML_ELEMENT
  // The rows, keyed by id: a page more adds its rows, the others stay put.
  Q_PROPERTY(pellbrook::RowListModel* rows READ rowModel CONSTANT)
  Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
  // Under the rows: "loading" (a further page loads), "failed" (it failed:
  // "重试"), or "" (nothing).
  Q_PROPERTY(QString footer READ footer NOTIFY changed)

 public:
  static constexpr qreal kPullDistance = 64;

  explicit MessageListPageModel(QObject* parent = nullptr);
  MessageListPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);
  ~MessageListPageModel() override;

  static constexpr qreal kLoadMoreDistance = 240;

  RowListModel* rowModel() const { return rows_; }
  QVariantList rows() const { return rows_->toList(); }
  bool refreshing() const;
  QString footer() const;

  // A tap on the row: its question or check-in day, if it has one.
  Q_INVOKABLE void open(int row);
  // The list was let go `overshoot` pixels past its top (only a list that has rows).
  Q_INVOKABLE void released(qreal overshoot);
  // The list moved: `distanceToEnd` from the visible end to the end of the rows.
  Q_INVOKABLE void scrolled(qreal distanceToEnd);

 signals:
  void changed();

 protected:
  std::shared_ptr<MessageList> makeList() override;
  void listChanged() override;
  void reload() override;
  QString listFailureWords() const override { return QStringLiteral("消息加载失败，请稍后重试"); }

 private:
  std::vector<MessageItem> items_;
  RowListModel* rows_ = new RowListModel(QStringLiteral("id"), this);
};

}  // namespace pellbrook
