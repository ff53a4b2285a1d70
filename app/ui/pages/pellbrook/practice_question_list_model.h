#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

#include "ui/pages/pellbrook/pellbrook_state.h"

namespace pellbrook {

// The session's questions for the pager, one row per question with the role
// `question` (questionPageMap: the map the question page reads). A new session state changes
// only the rows that differ, so pages that stay built keep their own state.
class PracticeQuestionListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the practice page's view-model")
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  Q_PROPERTY(QVariantList answerCardStatuses READ answerCardStatuses NOTIFY answerCardStatusesChanged)

 public:
  enum Role { QuestionRole = Qt::UserRole + 1 };

  explicit PracticeQuestionListModel(QObject* parent = nullptr);

  void setQuestions(const QList<QuestionViewModel>& questions);

  int count() const { return int(rows_.size()); }
  // The question map of one row; empty outside the rows.
  Q_INVOKABLE QVariantMap questionAt(int row) const;
  // One { isAnswered, isCorrect (bool or null) } per question, for the answer card.
  QVariantList answerCardStatuses() const { return statuses_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();
  void answerCardStatusesChanged();

 private:
  QList<QString> ids_;
  QList<QVariantMap> rows_;
  QVariantList statuses_;
};

}  // namespace pellbrook
