/*
 * Feeds the pager from the session's question list. Each call to setQuestions() builds fresh rows
 * and compares them with the old ones, so unchanged pages receive no signal.
 */
#include "ui/pages/pellbrook/practice_question_list_model.h"

#include "ui/pages/pellbrook/question_page.h"

namespace pellbrook {

PracticeQuestionListModel::PracticeQuestionListModel(QObject* parent) : QAbstractListModel(parent) {}

void PracticeQuestionListModel::setQuestions(const QList<QuestionViewModel>& questions) {
  QList<QString> ids;
  QList<QVariantMap> rows;
  QVariantList statuses;
  ids.reserve(questions.size());
  rows.reserve(questions.size());
  for (const auto& q : questions) {
    ids << q.question.id;
    rows << questionPageMap(q);
    statuses << QVariantMap{
        {QStringLiteral("isAnswered"), q.isAnswered},
        {QStringLiteral("isCorrect"), q.isCorrect ? QVariant(*q.isCorrect) : QVariant()}};
  }
  // Identity is the ordered list of ids. The same ids in the same order allow row-by-row updates;
  // anything else resets the model.
  if (ids != ids_) {
    // Another set (or another order): every page is new.
    const bool countChanges = ids.size() != ids_.size();
    beginResetModel();
    ids_ = std::move(ids);
    rows_ = std::move(rows);
    endResetModel();
    if (countChanges) emit countChanged();
  } else {
    for (int i = 0; i < rows.size(); ++i) {
      if (rows[i] == rows_[i]) continue;
      rows_[i] = rows[i];
      emit dataChanged(index(i), index(i), {QuestionRole});
    }
  }
  // Compared apart from the rows, so a change to a draft or favourite alone does not refresh the
  // answer card.
  if (statuses != statuses_) {
    statuses_ = std::move(statuses);
    emit answerCardStatusesChanged();
  }
}

QVariantMap PracticeQuestionListModel::questionAt(int row) const {
  return row >= 0 && row < rows_.size() ? rows_[row] : QVariantMap{};
}

int PracticeQuestionListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: rows have no children.
  return parent.isValid() ? 0 : int(rows_.size());
}

QVariant PracticeQuestionListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size() || role != QuestionRole) return {};
  return rows_[index.row()];
}

QHash<int, QByteArray> PracticeQuestionListModel::roleNames() const { return {{QuestionRole, "question"}}; }

}  // namespace pellbrook
