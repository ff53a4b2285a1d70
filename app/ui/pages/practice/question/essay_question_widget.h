#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "data/models/sub_question.h"
#include "ui/pages/practice/question/essay_answer_widget.h"

namespace pellbrook {

// The answer input of a case-analysis or essay question: one card per
// sub-question (rows of this model) with a text field while the question is
// open, or the sub-answer in a box tinted by the user's own mark once it is
// submitted or recited, with the two mark buttons. The working sub-answers
// start from the settings and change by typing and marking; every change is
// reported through answersChanged, and the owner hands the result back with
// the next settings.
class EssayQuestionWidgetModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the question page's model")
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  // The question is open: text fields and the submit button.
  Q_PROPERTY(bool showFields READ showFields NOTIFY formChanged)
  Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY formChanged)
  Q_PROPERTY(qreal fontMultiple READ fontMultiple NOTIFY looksChanged)
  Q_PROPERTY(QVariantMap subQuestionStyles READ subQuestionStyles NOTIFY looksChanged)

 public:
  enum Role {
    HeadingRole = Qt::UserRole + 1,  // "问题 1.2", or the position without a label
    HtmlRole,                        // the sub-question
    AnswerRole,                      // the text of the sub-answer
    ShowAnswerBoxRole,               // submitted or recited, with text
    MarkRole,                        // "right", "wrong" or "none"
    CanMarkRole,                     // the mark buttons are offered
  };

  struct Settings {
    // The question the input belongs to: another one gets fresh cards.
    QString questionId;
    std::vector<SubQuestion> subQuestions;
    // Where the working sub-answers start; the model keeps them as answers(), not in its settings.
    QList<SubQuestionAnswer> answers;
    bool isAnswered = false;
    bool isReciteMode = false;
    bool allowSelfMarking = true;
  };

  explicit EssayQuestionWidgetModel(QObject* parent = nullptr);

  // New settings from the owner. The same question with the same
  // sub-questions keeps its rows (and the fields in them); only rows whose
  // sub-answer changed are told.
  void setSettings(Settings settings);
  void setFontMultiple(qreal multiple);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return static_cast<int>(settings_.subQuestions.size()); }
  bool showFields() const { return !settings_.isAnswered && !settings_.isReciteMode; }
  // Every sub-question has a non-blank answer (true without sub-questions).
  bool canSubmit() const;
  qreal fontMultiple() const { return fontMultiple_; }
  // Without a colour for `strong` text: the view adds the theme's.
  QVariantMap subQuestionStyles() const;
  const QList<SubQuestionAnswer>& answers() const { return answers_; }
  // The working sub-answer of position i: the first with that index, else an empty one.
  SubQuestionAnswer answerAt(int i) const;

  // Typing in field `row`.
  Q_INVOKABLE void updateAnswer(int row, const QString& text);
  // The user's own verdict on the sub-answer of `row`; nothing without one.
  Q_INVOKABLE void markAnswer(int row, bool right);
  // The submit button: told to the owner while the form is open and complete.
  Q_INVOKABLE void submitAnswers();

  // Puts `text` into a text field (a TextArea or TextEdit) only when it shows
  // something else and no input method is composing in it; the selection
  // stays where it was, limited to the new text (an empty field gets the
  // cursor at the end). True when the text was put in.
  Q_INVOKABLE static bool pushText(QObject* field, const QString& text);

 signals:
  void countChanged();
  void formChanged();
  void looksChanged();
  void answersChanged(const QList<SubQuestionAnswer>& answers);
  void submitRequested();

 private:
  SubQuestionAnswer emptyAnswerFor(int i) const;
  // answers_ with `a` in place of the first element of index i (appended when there is none).
  void putAnswer(int i, const SubQuestionAnswer& a);
  bool showAnswerBox(int i) const;
  void emitRowsChanged(const QList<SubQuestionAnswer>& before, bool allRows);

  Settings settings_;
  QList<SubQuestionAnswer> answers_;
  qreal fontMultiple_ = 1.0;
};

}  // namespace pellbrook
