/*
 * Keeps the session's questions as list rows for the pager, with one status byte per question
 * beside them for the answer card. Everything changes in setQuestions: it turns back when nothing
 * differs, resets the model when the ids or their order differ, and otherwise signals just the
 * rows that would look different. The card has a signal of its own, sent when the bytes differ.
 * Reads by row go through a bounds-checked lookup, so a row outside the list gives null, false or
 * an empty value.
 */
#include "ui/pages/practice/practice_question_list_model.h"

#include <array>

namespace pellbrook {
bool sameShownQuestion(const SessionQuestion& a, const SessionQuestion& b) {
  // A question without content and one with an empty answer both give an empty string here, so the
  // presence of content is compared separately below.
  const auto myAnswer = [](const SessionQuestion& q) { return q.content ? q.content->myanswer : QString(); };
  return a.question.idUtf8() == b.question.idUtf8() && a.content.has_value() == b.content.has_value() &&
         myAnswer(a) == myAnswer(b) && a.isAnswered == b.isAnswered && a.isCorrect == b.isCorrect &&
         a.isFavorite == b.isFavorite && a.questionIndex == b.questionIndex;
}

PracticeQuestionListModel::PracticeQuestionListModel(QObject* parent) : QAbstractListModel(parent) {}

// Comparing data pointers is enough to spot an unchanged list because QList is implicitly shared:
// an unmodified copy has the same buffer, and rows_ holds a reference that keeps it from being
// reused.
void PracticeQuestionListModel::setQuestions(const QList<SessionQuestion>& questions, const QSet<QString>& unsaved) {
  // Most session changes (a page turn, the card, the font) keep the list as it was.
  if (questions.constData() == rows_.constData() && questions.size() == rows_.size() && unsaved == unsaved_) return;
  bool sameSet = questions.size() == rows_.size();
  for (qsizetype i = 0; sameSet && i < questions.size(); ++i) {
    sameSet = questions[i].question.idUtf8() == rows_[i].question.idUtf8();
  }

  // Left uninitialized because the loop below writes each byte.
  QByteArray codes(questions.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < questions.size(); ++i) {
    const SessionQuestion& q = questions[i];
    const bool pending = !unsaved.isEmpty() && unsaved.contains(q.question.id());
    codes[i] = char(answerCardCodeOf({q.isAnswered, q.isCorrect, pending}));
  }

  if (!sameSet) {
    // Another set (or another order): every page is new.
    const bool countChanges = questions.size() != rows_.size();
    // Both members are replaced between begin and end, so views that read again on the reset find
    // the new rows with their matching unsaved ids.
    beginResetModel();
    rows_ = questions;
    unsaved_ = unsaved;
    endResetModel();
    if (countChanges) emit countChanged();
  } else {
    // Both members are swapped before the first signal, so a slot that reads the model sees the
    // new state; the old values are kept for the comparison.
    const QList<SessionQuestion> before = std::exchange(rows_, questions);
    const QSet<QString> unsavedBefore = std::exchange(unsaved_, unsaved);
    for (int i = 0; i < rows_.size(); ++i) {
      const QString& id = rows_[i].question.id();
      // The unsaved ids are compared too: when an answer reaches the server the question itself
      // may be equal, yet its uploadPending role has changed.
      if (sameShownQuestion(before[i], rows_[i]) && unsavedBefore.contains(id) == unsaved_.contains(id)) continue;
      emit dataChanged(index(i), index(i));
    }
  }
  // The bytes hold answered, verdict and pending alone, so a changed favorite flag signals its row
  // above but not the card.
  if (codes != codes_) {
    codes_ = std::move(codes);
    emit answerCardStatusesChanged();
  }
}

QVariantList PracticeQuestionListModel::answerCardStatuses() const {
  // A status takes one of twelve values: each is made once and shared by the
  // questions that have it, instead of a map of its own per question.
  std::array<QVariant, 12> shared;
  QVariantList statuses;
  statuses.reserve(codes_.size());
  for (const char c : codes_) {
    QVariant& status = shared[size_t(quint8(c))];
    // An invalid QVariant marks a status not made yet. Three questions with code 5 build one map
    // in shared[5] and append it three times.
    if (!status.isValid()) {
      const AnswerCardQuestionStatus s = answerCardStatusOfCode(quint8(c));
      status = QVariantMap{{QStringLiteral("isAnswered"), s.isAnswered},
                           {QStringLiteral("isCorrect"), s.isCorrect ? QVariant(*s.isCorrect) : QVariant()},
                           {QStringLiteral("uploadPending"), s.uploadPending}};
    }
    statuses << status;
  }
  return statuses;
}

const SessionQuestion* PracticeQuestionListModel::at(int row) const {
  return row >= 0 && row < rows_.size() ? &rows_[row] : nullptr;
}

bool PracticeQuestionListModel::uploadPendingAt(int row) const {
  const SessionQuestion* q = at(row);
  return q && unsaved_.contains(q->question.id());
}

QVariantMap PracticeQuestionListModel::questionAt(int row) const {
  QVariantMap map;
  if (!at(row)) return map;
  // Going through roleNames gives the map the same keys that delegates bind, and a role added
  // there appears here as well.
  const auto names = roleNames();
  for (auto it = names.cbegin(); it != names.cend(); ++it) {
    map.insert(QString::fromLatin1(it.value()), data(index(row), it.key()));
  }
  return map;
}

int PracticeQuestionListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : int(rows_.size());
}

QVariant PracticeQuestionListModel::data(const QModelIndex& index, int role) const {
  const SessionQuestion* q = index.isValid() ? at(index.row()) : nullptr;
  if (!q) return {};
  switch (role) {
    case QuestionIdRole: return q->question.id();
    case QuestionIndexRole: return q->questionIndex;
    case IsAnsweredRole: return q->isAnswered;
    case IsCorrectRole: return q->isCorrect ? QVariant(*q->isCorrect) : QVariant();
    case MyAnswerRole: return q->content ? q->content->myanswer : QString();
    case IsFavoriteRole: return q->isFavorite;
    case UploadPendingRole: return unsaved_.contains(q->question.id());
    default: return {};
  }
}

QHash<int, QByteArray> PracticeQuestionListModel::roleNames() const {
  return {{QuestionIdRole, "questionId"},   {QuestionIndexRole, "questionIndex"}, {IsAnsweredRole, "isAnswered"},
          {IsCorrectRole, "isCorrect"},     {MyAnswerRole, "myAnswer"},           {IsFavoriteRole, "isFavorite"},
          {UploadPendingRole, "uploadPending"}};
}

}  // namespace pellbrook
