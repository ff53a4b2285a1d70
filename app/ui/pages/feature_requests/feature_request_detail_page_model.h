#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

#include "data/areas/feature_requests/feature_request_records.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// One request in full with its comments. Nothing loads until the page is in
// (only the app bar shows); then the request and its comments load together.
// The page's status is the request's ("error": errorText is "加载失败: …",
// no retry); the comments have a state of their own. A vote here is shown
// when the server has it: the request is fetched again, the old figures
// staying until the new arrive. A sent comment reloads the comments and the
// request, so its counts include it.
class FeatureRequestDetailPageModel : public PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString requestId READ requestId WRITE setRequestId NOTIFY requestIdChanged)
  Q_PROPERTY(bool started READ started NOTIFY changed)
  Q_PROPERTY(QVariantMap detail READ detail NOTIFY changed)
  // "loading", "failed" (commentsError), "empty" or "ready".
  Q_PROPERTY(QString commentsState READ commentsState NOTIFY changed)
  Q_PROPERTY(QString commentsError READ commentsError NOTIFY changed)
  Q_PROPERTY(QVariantList comments READ comments NOTIFY changed)
  Q_PROPERTY(QString commentText READ commentText WRITE setCommentText NOTIFY commentTextChanged)
  Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)

 public:
  explicit FeatureRequestDetailPageModel(QObject* parent = nullptr);
  FeatureRequestDetailPageModel(std::shared_ptr<state::Container> container, QString requestId, AppRouter* router,
                                QObject* parent = nullptr);

  QString requestId() const { return requestId_; }
  void setRequestId(const QString& id);
  bool started() const { return started_; }
  QVariantMap detail() const { return detail_; }
  QString commentsState() const { return commentsState_; }
  QString commentsError() const { return commentsError_; }
  QVariantList comments() const { return comments_; }
  QString commentText() const { return commentText_; }
  void setCommentText(const QString& text);
  bool sending() const { return sending_; }

  // The heart: the server toggles the vote; the request is fetched again.
  Q_INVOKABLE void vote();
  // "发送": the comment, trimmed; refused when blank or while one is sent.
  Q_INVOKABLE void send();

 signals:
  void requestIdChanged();
  void changed();
  void commentTextChanged();
  void sendingChanged();

 protected:
  void pageReady() override;
  void signedInUserChanged() override;

 private:
  void start();
  void showDetail();
  void showComments();
  void setSending(bool on);
  QCoro::Task<> voteTask();
  QCoro::Task<> sendTask(QString content);

  QString requestId_;
  bool started_ = false;
  QVariantMap detail_;
  QString commentsState_ = QStringLiteral("loading");
  QString commentsError_;
  QVariantList comments_;
  QString commentText_;
  bool sending_ = false;
};

}  // namespace pellbrook
