#pragma once

#include <QString>

#include <memory>

#include "data/areas/cheats/cheat_records.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// "秘籍详情": one article with its view and like counts and the like button.
// The body is decoded and drawn as HTML when it holds a tag, else as
// Markdown. The like button is busy while its request runs, so the flag and
// count shown always follow the server's last answer.
class CheatsDetailPageModel : public PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString cheatId READ cheatId WRITE setCheatId NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString body READ body NOTIFY changed)
  Q_PROPERTY(bool bodyIsHtml READ bodyIsHtml NOTIFY changed)
  Q_PROPERTY(QString viewText READ viewText NOTIFY changed)
  Q_PROPERTY(QString likeText READ likeText NOTIFY changed)
  Q_PROPERTY(bool liked READ liked NOTIFY changed)
  Q_PROPERTY(bool liking READ liking NOTIFY changed)

 public:
  static constexpr int kLikeMessageMs = 1000;

  explicit CheatsDetailPageModel(QObject* parent = nullptr);
  CheatsDetailPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QString cheatId,
                        QObject* parent = nullptr);

  QString cheatId() const { return cheatId_; }
  void setCheatId(const QString& id);
  // The article's title, "秘籍详情" while it has none.
  QString title() const;
  // The body as it is drawn: decoded from Base64 when it was stored so.
  QString body() const { return body_; }
  bool bodyIsHtml() const { return cheatBodyIsHtml(body_); }
  QString viewText() const { return QString::number(article_.shownViewCount()) + QStringLiteral(" 浏览"); }
  QString likeText() const { return QString::number(like_.likeCount) + QStringLiteral(" 点赞"); }
  bool liked() const { return like_.hasLiked; }
  bool liking() const { return liking_; }
  qint64 likeCount() const { return like_.likeCount; }

  Q_INVOKABLE void toggleLike();

 signals:
  void changed();

 protected:
  void pageReady() override;
  void reload() override;

 private:
  QCoro::Task<> load();
  QCoro::Task<> like();

  QString cheatId_;
  CheatArticle article_;
  CheatLikeState like_;
  QString body_;
  bool liking_ = false;
};

}  // namespace pellbrook
