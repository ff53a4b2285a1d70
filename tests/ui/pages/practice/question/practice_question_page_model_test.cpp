/*
 * Checks the view model behind a practice page, its scroll memory and the QML page built on them.
 * Most tests put a SessionQuestion into a PracticeQuestionListModel; the page model follows one
 * row of that list, and the test reads back its properties or the answerChosen signal, which
 * carries the question index and the chosen keys. Nothing feeds a chosen answer back into the
 * list, so a test that needs an answered question puts one there itself. One test loads a question
 * from a copy of the seed database, and another opens a window and drives it by mouse and
 * keyboard.
 */
#include "ui/pages/practice/question/practice_question_page_model.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "core/platform/qml_engine_setup.h"
#include "data/storage/database/database_locations.h"
#include "data/storage/question_bank/answer_service_sqlite.h"
#include "data/sqlite/sqlite_connection.h"
#include "support/quick_items.h"
#include "support/session_questions.h"
#include "support/wait.h"
#include "ui/pages/practice/practice_question_list_model.h"
#include "ui/widgets/question/question_presentation.h"
#include "utils/content_decoding.h"
#include "utils/crypto_utils.h"

namespace pellbrook {
namespace {

using test::answered;
using test::choiceQuestion;

// The page model over its row of the question list: what a tap does
// and what the page shows.
class PageModelTest : public ::testing::Test {
 protected:
  // Row 0 is chosen while the list is still empty. The model has to notice the question when
  // show() fills the list later, so the tests also cover the path through the list's changes.
  void SetUp() override {
    model.setQuestions(&rows);
    model.setRow(0);
  }
  // The question shown in the page's row.
  void show(const SessionQuestion& vm, const QSet<QString>& unsaved = {}) { rows.setQuestions({vm}, unsaved); }
  QStringList optionField(const char* field) const {
    QStringList out;
    for (const QVariant& row : model.options()) out << row.toMap().value(QString::fromLatin1(field)).toString();
    return out;
  }
  // A role of row `row` of the essay input.
  QString cardField(int row, const char* role) const {
    // Looks the role number up by its name. A name the model does not have gives role 0, which is
    // Qt::DisplayRole, and not an error.
    auto* essay = const_cast<PracticeQuestionPageModel&>(model).essay();
    return essay->data(essay->index(row), essay->roleNames().key(role)).toString();
  }
  // The order of these members matters: the model points at the list and the spy at the model, and
  // destruction runs in reverse, so each goes away before what it refers to.
  PracticeQuestionListModel rows;
  PracticeQuestionPageModel model;
  QSignalSpy chosen{&model, &PracticeQuestionPageModel::answerChosen};
};

TEST_F(PageModelTest, OneRightKeyOneTapIsTheAnswer) {
  SessionQuestion vm = choiceQuestion("B");
  vm.questionIndex = 2;
  show(vm);
  EXPECT_FALSE(model.multipleChoice());
  // Row 2 is option C while the right key is B. The wrong choice is reported just the same, with
  // the question's own index 2 and the key; the signal carries no verdict.
  model.tapOption(2);
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen.at(0), (QVariantList{2, QStringLiteral("C")}));
  model.tapOption(9);  // no such row
  EXPECT_EQ(chosen.size(), 1);
}

TEST_F(PageModelTest, TheRowIsReadAgainWhenItChangesAndShowsWhetherItsAnswerWaits) {
  QSignalSpy changes(&model, &PracticeQuestionPageModel::changed);
  show(choiceQuestion("B"));
  EXPECT_FALSE(model.showResult());
  EXPECT_FALSE(model.uploadPending());

  // The answer is kept locally first: the page marks it as not yet saved.
  show(answered(choiceQuestion("B"), "B", true), {QStringLiteral("q1")});
  EXPECT_TRUE(model.showResult());
  EXPECT_EQ(model.resultHeading(), QStringLiteral("回答正确！"));
  EXPECT_TRUE(model.uploadPending());
  // Delivered: the marker goes.
  show(answered(choiceQuestion("B"), "B", true));
  EXPECT_FALSE(model.uploadPending());

  // Another row's change leaves this page as it is.
  SessionQuestion other = choiceQuestion("A");
  other.question.setId(QStringLiteral("q2"));
  rows.setQuestions({answered(choiceQuestion("B"), "B", true), other});
  // Taken after the two-row list is in place, so the comparison covers the next call alone. That
  // call changes the favourite flag of row 1 while the page sits on row 0.
  const qsizetype before = changes.size();
  rows.setQuestions({answered(choiceQuestion("B"), "B", true), other.copyWith({.isFavorite = true})});
  EXPECT_EQ(changes.size(), before);
  model.setRow(1);
  EXPECT_EQ(model.questionId(), QStringLiteral("q2"));
}

TEST_F(PageModelTest, SeveralRightKeysArePickedThenConfirmedInOptionOrder) {
  show(choiceQuestion("AC"));
  ASSERT_TRUE(model.multipleChoice());
  EXPECT_FALSE(model.canConfirm());
  model.confirmPicks();
  EXPECT_EQ(chosen.size(), 0);

  // The picks grow as C, AC, ABC and shrink to AC with the second tap on B. The keys are read in
  // option order, so tapping C before A still gives AC and not CA.
  model.tapOption(2);
  model.tapOption(0);
  model.tapOption(1);
  model.tapOption(1);  // picked again: dropped
  EXPECT_EQ(chosen.size(), 0);
  EXPECT_EQ(model.pickedKeys(), QStringLiteral("AC"));
  EXPECT_EQ(optionField("picked"), (QStringList{"true", "false", "true", "false"}));
  EXPECT_TRUE(model.canConfirm());

  model.confirmPicks();
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen.at(0).at(1).toString(), QStringLiteral("AC"));
  EXPECT_EQ(model.pickedKeys(), QString());
}

TEST_F(PageModelTest, AnsweredQuestionsIgnoreTapsUnlessReciting) {
  show(answered(choiceQuestion("AC"), "B", false));
  model.tapOption(2);
  model.confirmPicks();
  EXPECT_EQ(model.pickedKeys(), QString());
  EXPECT_EQ(chosen.size(), 0);
  // Answered B of AC: B red, A and C marked as missed (the theme's, the model's default theme).
  const ThemeData theme = createAppTheme(kDefaultThemeName);
  // One entry for each option from A to D. D was neither chosen nor right and keeps the plain
  // edge.
  EXPECT_EQ(optionField("border"), (QStringList{theme.optionMissed.edge.name(), theme.optionWrong.edge.name(),
                                                theme.optionMissed.edge.name(), theme.optionPlain.edge.name()}));
  EXPECT_EQ(optionField("missed"), (QStringList{"true", "false", "true", "false"}));

  model.setReciteMode(true);
  // Reciting opens the same answered question to picks again, and the stored answer B does not
  // join them: A and C alone are sent.
  model.tapOption(0);
  model.tapOption(2);
  model.confirmPicks();
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen.at(0).at(1).toString(), QStringLiteral("AC"));
}

TEST_F(PageModelTest, PicksBelongToOneQuestion) {
  SessionQuestion first = choiceQuestion("AC");
  show(first);
  model.tapOption(0);
  SessionQuestion second = choiceQuestion("AB");
  // The new id is what marks this as another question. A is a right key here too, so a pick left
  // over from the first question would look plausible and be sent for the wrong one.
  second.question.setId(QStringLiteral("q2"));
  show(second);
  EXPECT_EQ(model.pickedKeys(), QString());
  EXPECT_FALSE(model.canConfirm());
}

TEST_F(PageModelTest, ReciteModeOnAnUnansweredQuestion) {
  show(choiceQuestion("B"));
  EXPECT_FALSE(model.showResult());
  EXPECT_FALSE(model.showAnalysis());
  model.setReciteMode(true);
  EXPECT_TRUE(model.showResult());
  EXPECT_TRUE(model.showAnalysis());
  // There is no answer to judge, so the verdict is neutral and both the heading and the line with
  // the user's own answer stay empty, while the right answer is already shown.
  EXPECT_EQ(model.resultVerdict(), QStringLiteral("neutral"));
  EXPECT_EQ(model.resultHeading(), QString());
  EXPECT_EQ(model.resultCorrectAnswer(), QStringLiteral("正确答案：B"));
  EXPECT_EQ(model.resultMyAnswer(), QString());
  // Options look plain and still take taps.
  EXPECT_EQ(optionField("keyWhite"), (QStringList{"false", "false", "false", "false"}));
  EXPECT_TRUE(model.optionsTappable());
}

TEST_F(PageModelTest, EssayTypeQuestionShowsSubQuestionsAndTheReferenceAnswer) {
  SessionQuestion vm = choiceQuestion(QString(), 2);
  vm.answers.clear();
  // The stored order is sub-question 2 before 1. The cards follow the number in the marker, so
  // card 0 has to show 问题 1.
  vm.question.setContent(QStringLiteral(R"([{"content":"<p>【问题2】乙</p>"},{"content":"<p>【问题1】甲</p>"}])"));
  vm.question.setParse(QStringLiteral("<p>参考答案</p><br>"));
  show(vm);
  model.setDailyFooterShown(true);
  EXPECT_TRUE(model.isEssay());
  EXPECT_EQ(model.typeBadge(), QStringLiteral("论文题"));
  EXPECT_TRUE(model.options().isEmpty());
  EXPECT_FALSE(model.optionsTappable());
  ASSERT_EQ(model.essay()->count(), 2);
  EXPECT_EQ(cardField(0, "heading"), QStringLiteral("问题 1"));
  EXPECT_EQ(cardField(0, "html"), QStringLiteral("<p>【问题1】甲</p>"));
  EXPECT_TRUE(model.essay()->showFields());
  EXPECT_FALSE(model.showAnalysis());
  model.setReciteMode(true);
  EXPECT_TRUE(model.showAnalysis());
  EXPECT_FALSE(model.essay()->showFields());
  // Unlike a choice question, an essay shows no result when reciting, just the reference answer.
  // That answer has no sub-question markers here, so it is kept in one piece.
  EXPECT_FALSE(model.showResult());
  EXPECT_EQ(model.reference()->wholeHtml(), QStringLiteral("<p>参考答案</p><br>"));
  EXPECT_EQ(model.bottomSpacing(), 180.0);
}

// A case-analysis question with the sub-questions 1 and 2 and a reference
// answer split by markers.
SessionQuestion caseQuestion() {
  SessionQuestion vm = choiceQuestion(QString(), 1);
  vm.answers.clear();
  vm.question.setContent(QStringLiteral(R"([{"content":"<p>【问题1】甲</p>"},{"content":"<p>【问题2】乙</p>"}])"));
  vm.question.setParse(QStringLiteral("参考答案：【问题1】答甲【问题2】答乙"));
  return vm;
}

// Paging to a question hands the keyboard focus to what takes its answer.
TEST_F(PageModelTest, ArrivalFocusIsOnWhatTakesTheAnswer) {
  SessionQuestion withoutSubQuestions = caseQuestion();
  withoutSubQuestions.question.setContent(std::nullopt);
  struct Case {
    const char* name;
    SessionQuestion vm;
    bool recite;
    QString focus;
  };
  // An empty focus name means that nothing on the page takes an answer. Reciting works in opposite
  // ways for the two kinds: an answered choice question gets its options back, while a case
  // question loses its fields to the reference answer.
  const std::vector<Case> cases = {
      {"open choice question", choiceQuestion("B"), false, QStringLiteral("option")},
      {"answered choice question", answered(choiceQuestion("B"), "A", false), false, QString()},
      {"answered, reciting", answered(choiceQuestion("B"), "A", false), true, QStringLiteral("option")},
      {"open case question", caseQuestion(), false, QStringLiteral("answerField")},
      {"case question, reciting", caseQuestion(), true, QString()},
      {"answered case question",
       answered(caseQuestion(), QStringLiteral(R"([{"index":0,"answer":"答一"},{"index":1,"answer":"答二"}])"), true),
       false, QString()},
      {"case question without sub-questions", withoutSubQuestions, false, QString()},
  };
  for (const Case& c : cases) {
    model.setReciteMode(c.recite);
    SessionQuestion vm = c.vm;
    vm.question.setId(QString::fromUtf8(c.name));  // each case another question
    show(vm);
    EXPECT_EQ(model.arrivalFocus(), c.focus) << c.name;
  }
}

TEST_F(PageModelTest, AnAnsweredEssayStartsFromItsStoredAnswerAndItsMarksFillTheSummary) {
  // Answered but unmarked: isCorrect is null in both entries and the question as a whole has no
  // verdict yet. That puts the summary in its first state, the request to mark.
  show(answered(caseQuestion(),
                QStringLiteral(R"([{"index":0,"originalIndex":0,"orderLabel":"1","answer":"答一","isCorrect":null},)"
                               R"({"index":1,"originalIndex":1,"orderLabel":"2","answer":"答二","isCorrect":null}])"),
                std::nullopt));
  EXPECT_EQ(cardField(0, "answer"), QStringLiteral("答一"));
  EXPECT_EQ(cardField(1, "answer"), QStringLiteral("答二"));
  EXPECT_FALSE(model.essay()->showFields());
  ASSERT_TRUE(model.showAnalysis());
  EXPECT_TRUE(model.reference()->splitIntoSections());
  EXPECT_EQ(model.reference()->leadingHtml(), QStringLiteral("参考答案："));
  EXPECT_EQ(model.reference()->summaryText(), QStringLiteral("请对照参考答案，标记每个问题的正确性"));

  // The summary counts marked sub-questions until none is left, then right ones. Both texts read
  // 1/2 here, first for one mark out of two and then for one right answer out of two.
  model.essay()->markAnswer(1, true);
  EXPECT_EQ(model.reference()->summaryText(), QStringLiteral("已标记 1/2 个问题，请继续标记剩余问题"));
  model.essay()->markAnswer(0, false);
  EXPECT_EQ(model.reference()->summaryText(), QStringLiteral("答题结果：1/2 个问题正确"));
  EXPECT_EQ(cardField(0, "mark"), QStringLiteral("wrong"));
}

TEST_F(PageModelTest, AStoredEssayAnswerOfAnotherShapeCountsAsNone) {
  // A usable answer is a list of objects with a text answer and a mark that is true, false or
  // null. One bad field is enough to discard it: the last case has a valid answer text, which is
  // dropped along with its mark.
  const std::vector<std::pair<const char*, QString>> cases = {
      {"a list of numbers", QStringLiteral("[1,2]")},
      {"not JSON", QStringLiteral("我的答案")},
      {"an object", QStringLiteral(R"({"index":0,"answer":"答一"})")},
      {"a wrongly typed field", QStringLiteral(R"([{"index":0,"answer":5}])")},
      {"a mark that is no flag", QStringLiteral(R"([{"index":0,"answer":"答一","isCorrect":"yes"}])")},
  };
  for (const auto& [name, stored] : cases) {
    SessionQuestion vm = answered(caseQuestion(), stored, std::nullopt);
    vm.question.setId(QString::fromLatin1(name));  // another question each time
    show(vm);
    EXPECT_EQ(cardField(0, "answer"), QString()) << name;
    EXPECT_EQ(cardField(0, "showAnswerBox"), QStringLiteral("false")) << name;
  }
}

TEST_F(PageModelTest, WithoutAScreenThePageKeepsWhatIsTyped) {
  show(caseQuestion());
  // The text goes straight into the essay model, with no view to hold it. It was never submitted,
  // yet reciting offers it for marking, and leaving recite mode brings the fields back with the
  // text in them.
  model.essay()->updateAnswer(0, QStringLiteral("甲的答案"));
  model.setReciteMode(true);
  EXPECT_EQ(cardField(0, "showAnswerBox"), QStringLiteral("true"));
  EXPECT_EQ(cardField(0, "canMark"), QStringLiteral("true"));
  model.essay()->markAnswer(0, true);
  EXPECT_EQ(model.reference()->summaryText(), QStringLiteral("已标记 1/2 个问题，请继续标记剩余问题"));
  model.setReciteMode(false);
  EXPECT_TRUE(model.essay()->showFields());
  EXPECT_EQ(cardField(0, "answer"), QStringLiteral("甲的答案"));
}

TEST_F(PageModelTest, FontMultipleScalesEveryStyleSheet) {
  show(choiceQuestion("A"));
  model.setFontMultiple(1.5);
  // 24 is 16 times 1.5 and 22.5 is 15 times 1.5, so the title has a base of 16 pixels, and options
  // and analysis have one of 15. The fraction must survive: rounding 22.5 would fail the check.
  EXPECT_TRUE(model.titleStyles().value(QStringLiteral("body")).toString().contains(QStringLiteral("font-size: 24px")));
  EXPECT_TRUE(model.optionStyles().value(QStringLiteral("body")).toString().contains(QStringLiteral("font-size: 22.5px")));
  EXPECT_TRUE(
      model.analysisStyles().value(QStringLiteral("body")).toString().contains(QStringLiteral("font-size: 22.5px")));
}

// A real question of the seed bank, loaded as a session loads it.
TEST(QuestionPageSeedTest, SeedQuestionOnThePage) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("seed.db"));
  ASSERT_TRUE(QFile::copy(pellbrook::seedDatabasePath(), path));
  SqliteConnection db(path, SqliteConnection::Mode::ReadOnly);
  const auto rows = db.query(QStringLiteral("SELECT * FROM Question WHERE id = ?"), {QStringLiteral("q0001")});
  ASSERT_EQ(rows.size(), 1u);
  SessionQuestion vm;
  vm.question = Question::fromMap(rows.front());
  vm.answers = AnswerServiceSqlite::parseAnswers(vm.question.content(), vm.question.rightanswer().value_or(QString()),
                                                 vm.question.id());
  ASSERT_FALSE(vm.answers.empty());
  // If the title were stored as plain text, the title check further down would pass without any
  // decoding, so the test stops here in that case.
  ASSERT_NE(vm.question.title(), decodeQuestionContent(vm.question.title()));  // stored as Base64
  vm = answered(vm, QStringLiteral("A"), vm.rightAnswer() == QStringLiteral("A"));

  PracticeQuestionListModel list;
  list.setQuestions({vm});
  PracticeQuestionPageModel model;
  model.setQuestions(&list);
  model.setRow(0);
  EXPECT_EQ(model.typeBadge(), QStringLiteral("选择题"));
  EXPECT_EQ(model.numberText(), QStringLiteral("第 1 题"));
  EXPECT_TRUE(model.titleHtml().startsWith(QStringLiteral("<p>十进制数 5")));
  EXPECT_EQ(model.options().size(), static_cast<qsizetype>(vm.answers.size()));
  EXPECT_TRUE(model.showResult());
  EXPECT_EQ(model.resultCorrectAnswer(), QStringLiteral("正确答案：") + vm.question.rightanswer().value_or(QString()));
  ASSERT_TRUE(vm.question.parse().has_value());
  EXPECT_FALSE(model.analysisHtml().isEmpty());
  EXPECT_EQ(model.analysisHtml(), decodeDisplayHtml(CryptoUtils::decryptParse(*vm.question.parse())));
}

TEST(QuestionScrollMemoryTest, OffsetsAreKeptPerQuestion) {
  QuestionScrollMemory memory;
  EXPECT_EQ(memory.offsetFor(QStringLiteral("q1")), 0.0);
  memory.remember(QStringLiteral("q1"), 240);
  memory.remember(QStringLiteral("q2"), 30);
  // A later offset replaces the earlier one of the same question, 240 by 120, and leaves the
  // others alone. An unknown question and a negative offset both read as 0.
  memory.remember(QStringLiteral("q1"), 120);
  memory.remember(QStringLiteral("q3"), -5);
  EXPECT_EQ(memory.offsetFor(QStringLiteral("q1")), 120.0);
  EXPECT_EQ(memory.offsetFor(QStringLiteral("q2")), 30.0);
  EXPECT_EQ(memory.offsetFor(QStringLiteral("q3")), 0.0);
}

// The QML page over its row, with the interface the practice screen uses.
TEST(QuestionPageViewTest, TapsAndKeysAnswerAndTheOffsetIsRestored) {
  SessionQuestion vm = choiceQuestion("B");
  vm.questionIndex = 3;
  // Declared before the engine and so destroyed after it, because the context property is a plain
  // pointer that does not keep the list alive.
  PracticeQuestionListModel rows;
  rows.setQuestions({vm});
  QQmlEngine engine;
  configureQmlEngine(engine);
  engine.rootContext()->setContextProperty(QStringLiteral("testRows"), &rows);
  QQmlComponent component(&engine);
  // The scene writes each signal down as one string, index and keys joined by a colon. Pushing
  // into the array sends no change signal, so the test reads the property again instead of waiting
  // for a notification.
  component.setData(R"(
    import QtQuick
    import Pellbrook
    Window {
        width: 400; height: 300; visible: true
        property var taps: []
        property alias memory: memory
        property alias page: page
        QuestionScrollMemory { id: memory }
        PracticeQuestionPage {
            id: page
            anchors.fill: parent
            questions: testRows
            row: 0
            reciteMode: false
            fontMultiple: 1.0
            dailyFooterShown: true
            scrollMemory: memory
        }
        Connections {
            target: page.pageModel
            function onAnswerChosen(questionIndex, keys) { taps.push(questionIndex + ":" + keys) }
        }
    }
  )", QUrl(QStringLiteral("qrc:/test/QuestionPageScene.qml")));
  // A failed load or a root that is no window gives null here, and the assertion then prints the
  // QML errors. The window is declared after the engine, so it is destroyed first.
  std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
  ASSERT_TRUE(window) << component.errorString().toStdString();
  auto* memory = window->property("memory").value<QuestionScrollMemory*>();
  ASSERT_TRUE(memory);
  memory->remember(QStringLiteral("q1"), 40);
  auto* page = window->property("page").value<QQuickItem*>();
  // The memory was filled after the page opened: open the question again.
  rows.setQuestions({});
  rows.setQuestions({vm});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

  QQuickItem* option = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (option = test::findQuickItem(page, QStringLiteral("question-option-B"))); }));
  QQuickItem* scroller = option->parentItem();
  while (scroller && !scroller->inherits("QQuickFlickable")) scroller = scroller->parentItem();
  ASSERT_TRUE(scroller);
  // Content too short to scroll is one way to miss the offset, so a failure prints the height as
  // well as the position.
  EXPECT_TRUE(test::waitUntil([&] { return scroller->property("contentY").toReal() == 40.0; }))
      << scroller->property("contentY").toReal() << " of " << scroller->property("contentHeight").toReal();

  // mouseClick takes window coordinates and the page is already scrolled by 40, so the centre is
  // mapped from the option to the scene.
  const QPointF center = option->mapToScene(QPointF(option->width() / 2, option->height() / 2));
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, center.toPoint());
  EXPECT_TRUE(test::waitUntil([&] { return window->property("taps").toList().size() == 1; }));
  EXPECT_EQ(window->property("taps").toList().value(0).toString(), QStringLiteral("3:B"));

  // From the keyboard: the focused option is picked with Space or Enter.
  struct Case {
    const char* option;
    Qt::Key key;
    const char* tap;
  };
  // Return and Enter are two different keys in Qt, the main one and the one on the keypad, so both
  // are tried. The question in the list stays unanswered, so its options keep taking answers after
  // the click above.
  for (const Case& c : {Case{"question-option-A", Qt::Key_Space, "3:A"}, Case{"question-option-C", Qt::Key_Return, "3:C"},
                        Case{"question-option-D", Qt::Key_Enter, "3:D"}}) {
    SCOPED_TRACE(c.option);
    QQuickItem* row = test::findQuickItem(page, QString::fromLatin1(c.option));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->activeFocusOnTab()) << "Tab reaches an option that takes taps";
    row->forceActiveFocus(Qt::TabFocusReason);
    const qsizetype before = window->property("taps").toList().size();
    QTest::keyClick(window.get(), c.key);
    const QVariantList taps = window->property("taps").toList();
    ASSERT_EQ(taps.size(), before + 1);
    EXPECT_EQ(taps.last().toString(), QString::fromLatin1(c.tap));
  }
}

// Options that cannot be decoded are this question's trouble alone: its page
// says so in their place, and the next question's page shows its options.
TEST_F(PageModelTest, OptionsThatCannotBeDecodedSayItOnTheirOwnPage) {
  auto stored = [](const char* id, const char* content) {
    SessionQuestion vm;
    vm.question.setId(QString::fromLatin1(id));
    vm.question.setTitle(QStringLiteral("<p>题干</p>"));
    vm.question.setContent(QString::fromUtf8(content));
    vm.question.setRightanswer(QStringLiteral("A"));
    vm.answers = SessionOptions::decodedWhenRead(vm.question);
    return vm;
  };
  // The list breaks off after a complete entry for A. That option must not appear either, since a
  // text that cannot be decoded as a whole gives no options.
  const SessionQuestion broken = stored("q1", R"([{"key":"A","content":"甲"},)");
  const SessionQuestion fine = stored("q2", R"([{"key":"A","content":"甲"},{"key":"B","content":"乙"}])");
  EXPECT_FALSE(broken.answers.isDecoded()) << "nothing is decoded before it is shown";
  rows.setQuestions({broken, fine}, {});
  EXPECT_EQ(model.optionsError(), "选项加载失败: 选项内容无法读取");
  EXPECT_TRUE(model.options().isEmpty());
  EXPECT_FALSE(fine.answers.isDecoded()) << "the next page decodes its own";
  model.setRow(1);
  EXPECT_EQ(model.optionsError(), "");
  EXPECT_EQ(optionField("key"), (QStringList{"A", "B"}));
  // The list was given a copy of this question, and the decoding was done through that copy. The
  // original sees it too, so copies share one decoded result.
  EXPECT_TRUE(fine.answers.isDecoded());
}

}  // namespace
}  // namespace pellbrook
