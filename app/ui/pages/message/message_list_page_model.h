#pragma once

#include <QString>
#include <QVariantList>

#include <memory>
#include <vector>

#include "data/areas/messages/message_records.h"
#include "data/areas/messages/messages_service.h"
#include "ui/page_model/paged_list_page_model.h"

namespace pellbrook {

// "消息": the first page of the user's messages (replies and likes), newest
// as the server orders them. Each load that arrives marks every message read
// and then has the home's unread count fetched again. A refresh keeps the
// list on screen while it runs; a failed load is the error view "消息加载失败".
class MessageListPageModel : public PagedListPageModel<MessageList> {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)

 public:
  static constexpr qreal kPullDistance = 64;
  static constexpr int kQuestionGoneMs = 4000;

  explicit MessageListPageModel(QObject* parent = nullptr);
  MessageListPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);
  ~MessageListPageModel() override;

  QVariantList rows() const { return rows_; }
  bool refreshing() const;

  // A tap on the row: its question or check-in day, if it has one.
  Q_INVOKABLE void open(int row);
  // The list was let go `overshoot` pixels past its top (only a list that has rows).
  Q_INVOKABLE void released(qreal overshoot);

 signals:
  void changed();

 protected:
  std::shared_ptr<MessageList> makeList() override;
  void listChanged() override;
  void reload() override;

 private:
  std::vector<MessageItem> items_;
  QVariantList rows_;
};

}  // namespace pellbrook
