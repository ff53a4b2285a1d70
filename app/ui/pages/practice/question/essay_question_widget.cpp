/*
 * Serves the sub-questions as list rows and keeps the working sub-answers typed or marked in them.
 * data reads a row from settings_ and, looked up by index, from answers_. setSettings replaces
 * both, while updateAnswer and markAnswer change answers_, tell the row and then pass the whole
 * list on through answersChanged. Submitting only emits a request: the switch from fields to
 * answer boxes waits for the next setSettings. pushText is static and touches no model state; it
 * writes a text into a field while keeping its selection.
 */
#include "ui/pages/practice/question/essay_question_widget.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

#include "ui/widgets/question/question_presentation.h"

namespace pellbrook {

EssayQuestionWidgetModel::EssayQuestionWidgetModel(QObject* parent) : QAbstractListModel(parent) {}

// The list is flat: by Qt's model convention a valid parent, being a row, has no children.
int EssayQuestionWidgetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QHash<int, QByteArray> EssayQuestionWidgetModel::roleNames() const {
  // These names are what QML delegates bind to, so renaming one here means changing the delegates
  // too.
  return {{HeadingRole, "heading"},     {HtmlRole, "html"},
          {AnswerRole, "answer"},       {ShowAnswerBoxRole, "showAnswerBox"},
          {MarkRole, "mark"},           {CanMarkRole, "canMark"}};
}

QVariant EssayQuestionWidgetModel::data(const QModelIndex& index, int role) const {
  const int i = index.row();
  if (!index.isValid() || i < 0 || i >= count()) return {};
  const SubQuestion& sub = settings_.subQuestions[static_cast<size_t>(i)];
  switch (role) {
    case HeadingRole:
      return subQuestionHeading(sub, i);
    case HtmlRole:
      return sub.content;
    case AnswerRole:
      return answerAt(i).answer;
    case ShowAnswerBoxRole:
      return showAnswerBox(i);
    case MarkRole: {
      // Three states: an unset verdict is "none", which is not the same as a verdict of false,
      // "wrong".
      const auto mark = answerAt(i).isCorrect;
      return !mark ? QStringLiteral("none") : *mark ? QStringLiteral("right") : QStringLiteral("wrong");
    }
    case CanMarkRole:
      // Once a verdict is set the buttons are withdrawn for that row.
      return showAnswerBox(i) && settings_.allowSelfMarking && !answerAt(i).isCorrect;
    default:
      return {};
  }
}

// Does not check i: callers must pass a valid row, as answerAt and the loop in emitRowsChanged do.
SubQuestionAnswer EssayQuestionWidgetModel::emptyAnswerFor(int i) const {
  const SubQuestion& sub = settings_.subQuestions[static_cast<size_t>(i)];
  return SubQuestionAnswer{i, sub.originalIndex, formatQuestionOrderParts(sub.orderParts), QString(), std::nullopt};
}

SubQuestionAnswer EssayQuestionWidgetModel::answerAt(int i) const {
  // Matches the index field, not the place in the list, so answers_ may be in any order and have
  // gaps. The first match wins, the same entry putAnswer and markAnswer change.
  for (const auto& a : answers_) {
    if (a.index == i) return a;
  }
  if (i < 0 || i >= count()) return SubQuestionAnswer{i, std::nullopt, std::nullopt, QString(), std::nullopt};
  return emptyAnswerFor(i);
}

bool EssayQuestionWidgetModel::showAnswerBox(int i) const {
  // A blank sub-answer has nothing to show or to mark.
  return (settings_.isAnswered || settings_.isReciteMode) && !answerAt(i).answer.trimmed().isEmpty();
}

bool EssayQuestionWidgetModel::canSubmit() const {
  for (int i = 0; i < count(); ++i) {
    if (answerAt(i).answer.trimmed().isEmpty()) return false;
  }
  return true;
}

// The qualifier is needed: inside the class the plain name finds this member, which takes no
// arguments, and hides the free function.
QVariantMap EssayQuestionWidgetModel::subQuestionStyles() const { return pellbrook::subQuestionStyles(fontMultiple_); }

void EssayQuestionWidgetModel::setSettings(Settings settings) {
  // Both form values are taken before settings_ is replaced, to be compared at the end. The
  // comparisons below likewise need the old settings_ and a `settings` that has not been moved
  // from yet. No answersChanged follows from here, so answers handed back by the owner are not
  // echoed to it.
  const bool formBefore = showFields();
  const bool canSubmitBefore = canSubmit();
  const bool sameSubQuestions =
      settings.questionId == settings_.questionId && settings.subQuestions == settings_.subQuestions;
  const bool sameFlags = settings.isAnswered == settings_.isAnswered &&
                         settings.isReciteMode == settings_.isReciteMode &&
                         settings.allowSelfMarking == settings_.allowSelfMarking;
  const QList<SubQuestionAnswer> before = answers_;
  // The given answers become the working ones; answers_ is their only copy.
  const QList<SubQuestionAnswer> given = std::exchange(settings.answers, {});
  if (!sameSubQuestions) {
    // Another question or other sub-questions: other cards, and fields made afresh with their text.
    const int countBefore = count();
    // Everything the rows are read from must change between the begin and end calls. settings_
    // goes first, because the answers are normalized against its sub-questions.
    beginResetModel();
    settings_ = std::move(settings);
    answers_ = normalizeSubQuestionAnswers(settings_.subQuestions, given);
    endResetModel();
    if (count() != countBefore) emit countChanged();
  } else {
    settings_ = std::move(settings);
    answers_ = normalizeSubQuestionAnswers(settings_.subQuestions, given);
    // The flags decide the answer box and the mark buttons of every row, so a changed flag tells
    // all rows, whatever their answers.
    emitRowsChanged(before, !sameFlags);
  }
  // One signal serves both showFields and canSubmit, and it is sent only after the rows are up to
  // date.
  if (formBefore != showFields() || canSubmitBefore != canSubmit()) emit formChanged();
}

void EssayQuestionWidgetModel::emitRowsChanged(const QList<SubQuestionAnswer>& before, bool allRows) {
  for (int i = 0; i < count(); ++i) {
    if (!allRows) {
      // answerAt of the old list, read the same way.
      auto old = std::find_if(before.begin(), before.end(), [i](const SubQuestionAnswer& a) { return a.index == i; });
      // A missing old entry reads as an empty answer, so a row that goes from no entry to a blank
      // one is not told.
      const SubQuestionAnswer was = old != before.end() ? *old : emptyAnswerFor(i);
      const SubQuestionAnswer now = answerAt(i);
      // Text and verdict are the only parts of a sub-answer that data() gives out; a change in the
      // others would not show.
      if (was.answer == now.answer && was.isCorrect == now.isCorrect) continue;
    }
    // Without a list of roles, dataChanged means that all roles of the row may have changed.
    emit dataChanged(index(i), index(i));
  }
}

void EssayQuestionWidgetModel::setFontMultiple(qreal multiple) {
  if (qFuzzyCompare(multiple, fontMultiple_)) return;
  fontMultiple_ = multiple;
  emit looksChanged();
}

void EssayQuestionWidgetModel::putAnswer(int i, const SubQuestionAnswer& a) {
  for (auto& existing : answers_) {
    if (existing.index == i) {
      existing = a;
      return;
    }
  }
  // Appending is enough, as lookups go by index and not by position.
  answers_.append(a);
}

void EssayQuestionWidgetModel::updateAnswer(int row, const QString& text) {
  if (row < 0 || row >= count()) return;
  // A field told of the text it was just given changes nothing.
  if (answerAt(row).answer == text) return;
  // Must be read before putAnswer. Filling the last blank answer turns it from false to true and
  // emits formChanged; the letters typed after that do not.
  const bool couldSubmit = canSubmit();
  const SubQuestion& sub = settings_.subQuestions[static_cast<size_t>(row)];
  putAnswer(row, answerAt(row).copyWith({.originalIndex = sub.originalIndex,
                                         .orderLabel = formatQuestionOrderParts(sub.orderParts),
                                         .answer = text}));
  emit dataChanged(index(row), index(row));
  if (couldSubmit != canSubmit()) emit formChanged();
  // Comes last, so an owner that calls setSettings from within this signal meets a model that is
  // already consistent.
  emit answersChanged(answers_);
}

void EssayQuestionWidgetModel::markAnswer(int row, bool right) {
  if (row < 0 || row >= count()) return;
  const auto found =
      std::find_if(answers_.begin(), answers_.end(), [row](const SubQuestionAnswer& a) { return a.index == row; });
  // Unlike updateAnswer, this never creates an entry: a verdict needs an existing sub-answer.
  if (found == answers_.end()) return;
  const SubQuestion& sub = settings_.subQuestions[static_cast<size_t>(row)];
  *found = found->copyWith(
      {.originalIndex = sub.originalIndex, .orderLabel = formatQuestionOrderParts(sub.orderParts), .isCorrect = right});
  // No formChanged is needed here, because canSubmit looks only at the texts.
  emit dataChanged(index(row), index(row));
  emit answersChanged(answers_);
}

void EssayQuestionWidgetModel::submitAnswers() {
  // Checked again here because QML can call this whatever state the button is in.
  if (!showFields() || !canSubmit()) return;
  emit submitRequested();
}

// Works through property names, so it needs no C++ type for the field. A null field gives false.
bool EssayQuestionWidgetModel::pushText(QObject* field, const QString& text) {
  if (!field) return false;
  const QString shown = field->property("text").toString();
  if (shown == text) return false;
  // Replacing the text would throw away what the input method is composing;
  // the field reports its text once the composition is committed.
  if (!field->property("preeditText").toString().isEmpty()) return false;
  // Read before the text is set, since replacing it can move the cursor and drop the selection.
  const int start = field->property("selectionStart").toInt();
  const int end = field->property("selectionEnd").toInt();
  const int cursor = field->property("cursorPosition").toInt();
  field->setProperty("text", text);
  const int length = static_cast<int>(field->property("length").toInt());
  if (shown.isEmpty() || start < 0 || end < 0) {
    field->setProperty("cursorPosition", length);
    return true;
  }
  // The anchor is the end the cursor is not at: a selection made backwards stays backwards.
  const int anchor = cursor == start ? end : start;
  // With 2 to 8 selected, the cursor at 2 and a new length of 5, the anchor 8 becomes 5 and the
  // call is select(5, 2). Without a selection both ends equal the cursor, so the call only puts
  // the cursor back.
  QMetaObject::invokeMethod(field, "select", Q_ARG(int, std::clamp(anchor, 0, length)),
                            Q_ARG(int, std::clamp(cursor, 0, length)));
  return true;
}

}  // namespace pellbrook
