#pragma once

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include "data/models/sub_question.h"
#include "ui/pages/practice/question/essay_answer_widget.h"
#include "ui/pages/practice/question/essay_question_widget.h"
#include "data/areas/practice/practice_session_state.h"
#include "ui/pages/practice/practice_question_list_model.h"
#include "ui/theme/app_theme.h"

Q_MOC_INCLUDE("ui/pages/practice/practice_page_model.h")

namespace pellbrook {

class PracticePageModel;

// Everything one practice question page shows, read from its row of the
// screen's question list. Taps on options come in through
// tapOption/confirmPicks; a finished answer goes to the screen's page model
// (answerQuestion) and is announced by answerChosen. A case-analysis or essay
// question gets its answer input (`essay`) and reference-answer card
// (`reference`); their working sub-answers are the screen's (kept per
// question for as long as the screen), or the page's own without a screen.
class PracticeQuestionPageModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // Input.
  Q_PROPERTY(pellbrook::PracticeQuestionListModel* questions READ questions WRITE setQuestions NOTIFY changed)
  Q_PROPERTY(int row READ row WRITE setRow NOTIFY changed)
  Q_PROPERTY(pellbrook::PracticePageModel* screen READ screen WRITE setScreen NOTIFY changed)
  Q_PROPERTY(bool reciteMode READ reciteMode WRITE setReciteMode NOTIFY changed)
  Q_PROPERTY(qreal fontMultiple READ fontMultiple WRITE setFontMultiple NOTIFY changed)
  // The theme whose option and result colours the page draws (its name).
  Q_PROPERTY(QString themeName READ themeName WRITE setThemeName NOTIFY changed)
  Q_PROPERTY(bool dailyFooterShown READ dailyFooterShown WRITE setDailyFooterShown NOTIFY changed)
  // The question card.
  Q_PROPERTY(QString questionId READ questionId NOTIFY changed)
  // The answer given is not on the server yet.
  Q_PROPERTY(bool uploadPending READ uploadPending NOTIFY changed)
  Q_PROPERTY(QString typeBadge READ typeBadge NOTIFY changed)
  Q_PROPERTY(QString numberText READ numberText NOTIFY changed)
  Q_PROPERTY(QString titleHtml READ titleHtml NOTIFY changed)
  Q_PROPERTY(QVariantMap titleStyles READ titleStyles NOTIFY changed)
  // Options: key, html, background, border, keyText, keyWhite, missed, chosen, picked.
  Q_PROPERTY(bool isEssay READ isEssay NOTIFY changed)
  Q_PROPERTY(QVariantList options READ options NOTIFY changed)
  // Why the options cannot be shown ("" when they can): the page says so in their place.
  Q_PROPERTY(QString optionsError READ optionsError NOTIFY changed)
  Q_PROPERTY(QVariantMap optionStyles READ optionStyles NOTIFY changed)
  Q_PROPERTY(bool optionsTappable READ optionsTappable NOTIFY changed)
  Q_PROPERTY(bool multipleChoice READ multipleChoice NOTIFY changed)
  Q_PROPERTY(QString pickedKeys READ pickedKeys NOTIFY changed)
  Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
  // The result panel.
  Q_PROPERTY(bool showResult READ showResult NOTIFY changed)
  Q_PROPERTY(QString resultVerdict READ resultVerdict NOTIFY changed)  // "right", "wrong", "neutral"
  Q_PROPERTY(QString resultIcon READ resultIcon NOTIFY changed)
  Q_PROPERTY(QString resultHeading READ resultHeading NOTIFY changed)
  Q_PROPERTY(QString resultCorrectAnswer READ resultCorrectAnswer NOTIFY changed)
  Q_PROPERTY(QString resultMyAnswer READ resultMyAnswer NOTIFY changed)
  Q_PROPERTY(QColor resultBackground READ resultBackground NOTIFY changed)
  Q_PROPERTY(QColor resultBorder READ resultBorder NOTIFY changed)
  Q_PROPERTY(QColor resultAccent READ resultAccent NOTIFY changed)
  // The analysis, or for essay-type questions the reference answer.
  Q_PROPERTY(bool showAnalysis READ showAnalysis NOTIFY changed)
  Q_PROPERTY(QString analysisHtml READ analysisHtml NOTIFY changed)
  Q_PROPERTY(QVariantMap analysisStyles READ analysisStyles NOTIFY changed)
  Q_PROPERTY(pellbrook::EssayQuestionWidgetModel* essay READ essay CONSTANT)
  Q_PROPERTY(pellbrook::EssayAnswerWidgetModel* reference READ reference CONSTANT)
  Q_PROPERTY(qreal bottomSpacing READ bottomSpacing NOTIFY changed)
  // Where the keyboard focus goes when paging brings the question into view:
  // "option" (the first option that takes an answer), "answerField" (the
  // first field of an open case-analysis or essay question), or "" (the pager
  // keeps it: nothing on the page takes an answer).
  Q_PROPERTY(QString arrivalFocus READ arrivalFocus NOTIFY changed)

 public:
  explicit PracticeQuestionPageModel(QObject* parent = nullptr);

  PracticeQuestionListModel* questions() const { return questions_; }
  void setQuestions(PracticeQuestionListModel* questions);
  int row() const { return row_; }
  void setRow(int row);
  PracticePageModel* screen() const;
  void setScreen(PracticePageModel* screen);
  bool reciteMode() const { return reciteMode_; }
  void setReciteMode(bool on);
  qreal fontMultiple() const { return fontMultiple_; }
  void setFontMultiple(qreal multiple);
  QString themeName() const { return theme_.name; }
  void setThemeName(const QString& name);
  bool dailyFooterShown() const { return dailyFooterShown_; }
  void setDailyFooterShown(bool shown);

  QString questionId() const { return vm_.question.id(); }
  bool uploadPending() const { return uploadPending_; }
  QString typeBadge() const;
  QString numberText() const;
  QString titleHtml() const { return titleHtml_; }
  QVariantMap titleStyles() const;
  bool isEssay() const;
  QVariantList options() const;
  QString optionsError() const;
  QVariantMap optionStyles() const;
  bool optionsTappable() const;
  bool multipleChoice() const;
  QString pickedKeys() const { return picked_; }
  bool canConfirm() const;
  bool showResult() const;
  QString resultVerdict() const;
  QString resultIcon() const;
  QString resultHeading() const;
  QString resultCorrectAnswer() const;
  QString resultMyAnswer() const;
  QColor resultBackground() const;
  QColor resultBorder() const;
  QColor resultAccent() const;
  bool showAnalysis() const;
  QString analysisHtml() const { return analysisHtml_; }
  QVariantMap analysisStyles() const;
  EssayQuestionWidgetModel* essay() { return &essay_; }
  EssayAnswerWidgetModel* reference() { return &reference_; }
  qreal bottomSpacing() const;
  QString arrivalFocus() const;

  // A tap on the option in row `row`: the answer of a one-key question, a
  // pick toggled on a question with several right keys; ignored when the
  // options take no taps.
  Q_INVOKABLE void tapOption(int row);
  // Submits the picked keys (in option order) of a question with several right keys.
  Q_INVOKABLE void confirmPicks();

 signals:
  void changed();
  void answerChosen(int questionIndex, const QString& keys);

 private:
  // Reads the row again; nothing changes when it shows the same.
  void refresh();
  void connectQuestions();
  // The essay input and reference card over the question and its working sub-answers.
  void refreshEssay();
  void onEssayAnswersChanged(const QList<SubQuestionAnswer>& answers);
  void onEssaySubmitRequested();
  bool answered() const { return vm_.isAnswered; }
  // A new answer is being put together from picks.
  bool composing() const { return !picked_.isEmpty(); }

  QPointer<PracticeQuestionListModel> questions_;
  std::vector<QMetaObject::Connection> questionConnections_;
  int row_ = -1;
  QPointer<PracticePageModel> screen_;
  std::vector<QMetaObject::Connection> screenConnections_;
  SessionQuestion vm_;
  bool uploadPending_ = false;
  // Derived once per question: decoding and deciphering are not free.
  QString titleHtml_;
  QStringList optionHtml_;  // each option trimmed once per question
  QString analysisHtml_;
  QString referenceAnswer_;
  std::vector<SubQuestion> subQuestions_;
  // The working sub-answers while no screen keeps them.
  QList<SubQuestionAnswer> ownEssayAnswers_;
  EssayQuestionWidgetModel essay_;
  EssayAnswerWidgetModel reference_;
  QString picked_;
  bool reciteMode_ = false;
  qreal fontMultiple_ = 1.0;
  ThemeData theme_ = createAppTheme(kDefaultThemeName);
  bool dailyFooterShown_ = false;
};

// Scroll offsets of the question pages of one practice screen, by question
// id, so each question opens where it was left while paging back and forth.
class QuestionScrollMemory : public QObject {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit QuestionScrollMemory(QObject* parent = nullptr) : QObject(parent) {}

  // 0 for a question not seen yet.
  Q_INVOKABLE qreal offsetFor(const QString& questionId) const { return offsets_.value(questionId, 0.0); }
  Q_INVOKABLE void remember(const QString& questionId, qreal y);

 private:
  QHash<QString, qreal> offsets_;
};

}  // namespace pellbrook
