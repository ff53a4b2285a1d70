#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include <QCoro/QCoroTask>

#include "data/models/question_bank_models.h"
#include "ui/pages/question_preview/question_preview_page_model.h"

namespace pellbrook {

// A group of questions (a draft-paper or notes group, or ids another page
// handed over): one row per question the local bank holds, each opening its
// preview, and a button that practises the whole group.
class QuestionGroupReviewPageModel : public pellbrook::QuestionPreviewPageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QStringList questionIds READ questionIds WRITE setQuestionIds NOTIFY argumentsChanged)
  Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY argumentsChanged)
  Q_PROPERTY(QString practiceLabel READ practiceLabel NOTIFY argumentsChanged)
  Q_PROPERTY(bool canPractise READ canPractise NOTIFY changed)
  // [{number, questionId, text}]
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

 public:
  explicit QuestionGroupReviewPageModel(QObject* parent = nullptr) : QuestionPreviewPageModel(kLoadName, parent) {}
  // Tests: ends with componentComplete(), as QML would.
  QuestionGroupReviewPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QString title,
                               QStringList questionIds, QString practiceTitle, QObject* parent = nullptr);

  const QStringList& questionIds() const { return questionIds_; }
  void setQuestionIds(const QStringList& ids);
  const QString& description() const { return description_; }
  void setDescription(const QString& text) { setArgument(description_, text); }

  // Counts every id of the group, also those the local bank lacks.
  QString practiceLabel() const;
  bool canPractise() const { return !found_.empty(); }
  QVariantList rows() const;

  QCoro::Task<> load() override;
  // Practises the group's whole id list.
  Q_INVOKABLE void practise();
  Q_INVOKABLE void openRow(int index);

 private:
  static inline const QString kLoadName = QStringLiteral("加载题目分组");

  QStringList questionIds_;
  QString description_;
  std::vector<Question> found_;
};

}  // namespace pellbrook
