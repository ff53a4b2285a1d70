#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <QCoro/QCoroTask>

#include "data/models/question_bank_models.h"
#include "ui/pages/question_preview/question_preview_page_model.h"

namespace pellbrook {

// One question of the local bank, read only, as the question card shows it
// (questionCardView: its type, text, options with the right ones marked,
// analysis and right answer), and a button that practises it alone.
class SingleQuestionPreviewPageModel : public pellbrook::QuestionPreviewPageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString questionId READ questionId WRITE setQuestionId NOTIFY argumentsChanged)
  Q_PROPERTY(QString actionLabel READ actionLabel WRITE setActionLabel NOTIFY argumentsChanged)
  // The question card's map; empty until the question is loaded.
  Q_PROPERTY(QVariantMap card READ card NOTIFY changed)

 public:
  explicit SingleQuestionPreviewPageModel(QObject* parent = nullptr) : QuestionPreviewPageModel(kLoadName, parent) {}
  // Tests: ends with componentComplete(), as QML would.
  SingleQuestionPreviewPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QString questionId,
                                 QString title, QString practiceTitle, QObject* parent = nullptr);

  const QString& questionId() const { return questionId_; }
  void setQuestionId(const QString& id);
  const QString& actionLabel() const { return actionLabel_; }
  // An empty label keeps the one shown.
  void setActionLabel(const QString& label);

  QVariantMap card() const { return card_; }
  // Parts of the card: the type's name, the options ({key, content, right} in
  // stored order) and the right answer.
  QString typeText() const { return card_.value(QStringLiteral("typeBadge")).toString(); }
  QVariantList options() const { return card_.value(QStringLiteral("options")).toList(); }
  QString rightAnswer() const { return card_.value(QStringLiteral("rightAnswer")).toString(); }

  QCoro::Task<> load() override;
  // Practises this one question.
  Q_INVOKABLE void practise();

 private:
  static inline const QString kLoadName = QStringLiteral("加载题目");

  QString questionId_;
  QString actionLabel_ = QStringLiteral("练这道题");
  std::optional<Question> question_;
  QVariantMap card_;
};

}  // namespace pellbrook
