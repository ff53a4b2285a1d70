#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include <QCoro/QCoroTask>

#include "data/models/question_bank_models.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// A group of questions (a draft-paper or notes group, or ids another page
// handed over): one row per question the local bank holds, each opening its
// preview, and a button that practises the whole group.
class QuestionGroupReviewPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY argumentsChanged)
  Q_PROPERTY(QStringList questionIds READ questionIds WRITE setQuestionIds NOTIFY argumentsChanged)
  Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY argumentsChanged)
  Q_PROPERTY(QString practiceTitle READ practiceTitle WRITE setPracticeTitle NOTIFY argumentsChanged)
  // "loading", "error" or "ready"
  Q_PROPERTY(QString status READ status NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(QString practiceLabel READ practiceLabel NOTIFY argumentsChanged)
  Q_PROPERTY(bool canPractise READ canPractise NOTIFY changed)
  // [{number, questionId, text}]
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

 public:
  explicit QuestionGroupReviewPageModel(QObject* parent = nullptr) : PageModel(parent) {}
  // Tests: ends with componentComplete(), as QML would.
  QuestionGroupReviewPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QString title,
                               QStringList questionIds, QString practiceTitle, QObject* parent = nullptr);

  const QString& title() const { return title_; }
  void setTitle(const QString& title);
  const QStringList& questionIds() const { return questionIds_; }
  void setQuestionIds(const QStringList& ids);
  const QString& description() const { return description_; }
  void setDescription(const QString& text);
  const QString& practiceTitle() const { return practiceTitle_; }
  void setPracticeTitle(const QString& title);

  QString status() const { return status_; }
  QString errorText() const { return errorText_; }
  // Counts every id of the group, also those the local bank lacks.
  QString practiceLabel() const;
  bool canPractise() const { return !found_.empty(); }
  QVariantList rows() const;

  QCoro::Task<> load();
  Q_INVOKABLE void reload();
  // Practises the group's whole id list.
  Q_INVOKABLE void practise();
  Q_INVOKABLE void openRow(int index);

 signals:
  void argumentsChanged();
  void changed();

 protected:
  void pageReady() override { reload(); }

 private:
  QString title_;
  QStringList questionIds_;
  QString description_;
  QString practiceTitle_;
  QString status_ = QStringLiteral("loading");
  QString errorText_;
  std::vector<Question> found_;
  int generation_ = 0;
};

}  // namespace pellbrook
