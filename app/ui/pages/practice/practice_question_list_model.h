#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>

#include "ui/pages/practice/answer_card/answer_card_overlay.h"
#include "data/areas/practice/practice_session_state.h"

namespace pellbrook {

// Whether a page would show the two alike (a question and its options never
// change within one set; its answer, verdict and flag do).
bool sameShownQuestion(const SessionQuestion& a, const SessionQuestion& b);

// The session's questions for the pager, one row per question. Delegates bind
// the roles; a question page reads its whole row through `at`. A new session
// state changes only the rows that differ, so pages that stay built keep their
// own state.
class PracticeQuestionListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the practice page's page model")
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  Q_PROPERTY(QVariantList answerCardStatuses READ answerCardStatuses NOTIFY answerCardStatusesChanged)
  Q_PROPERTY(QByteArray answerCardCodes READ answerCardCodes NOTIFY answerCardStatusesChanged)

 public:
  enum Role {
    QuestionIdRole = Qt::UserRole + 1,
    QuestionIndexRole,
    IsAnsweredRole,
    IsCorrectRole,  // null until answered
    MyAnswerRole,
    IsFavoriteRole,
    UploadPendingRole,  // the answer given is not on the server yet
  };

  explicit PracticeQuestionListModel(QObject* parent = nullptr);

  // `unsaved`: ids of the questions whose answer is not on the server yet.
  void setQuestions(const QList<SessionQuestion>& questions, const QSet<QString>& unsaved = {});

  int count() const { return int(rows_.size()); }
  // The question of a row; null outside the rows. Valid until the next setQuestions.
  const SessionQuestion* at(int row) const;
  bool uploadPendingAt(int row) const;
  // The roles of one row by name; empty outside the rows.
  Q_INVOKABLE QVariantMap questionAt(int row) const;
  // One { isAnswered, isCorrect (bool or null), uploadPending } per question, made when asked.
  QVariantList answerCardStatuses() const;
  // The same, one byte per question (answerCardCodeOf), for the answer card:
  // a set of thousands costs a byte each, not a map each.
  QByteArray answerCardCodes() const { return codes_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();
  void answerCardStatusesChanged();

 private:
  QList<SessionQuestion> rows_;
  QSet<QString> unsaved_;
  QByteArray codes_;
};

}  // namespace pellbrook
