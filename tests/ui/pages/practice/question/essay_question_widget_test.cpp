/*
 * Tests the essay input at three levels: its model alone, the function that pushes text into a
 * live text field, and the QML widget working on the model. Settings go in through setSettings,
 * typed text and marks come in row by row, and each real change is reported as the complete list
 * of answers through answersChanged. The owner is expected to hand that list back with the next
 * settings, so several tests feed a reported list in again. The field tests guard the cursor, the
 * selection and a running input method composition, which such a round trip could otherwise
 * disturb.
 */
#include "ui/pages/practice/question/essay_question_widget.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "core/platform/qml_engine_setup.h"
#include "support/quick_items.h"

namespace pellbrook {
namespace {

// Sub-questions from their contents, in the order parseSubQuestions gives.
std::vector<SubQuestion> subs(const QStringList& contents) {
  // The contents go through the real parser as a JSON array of objects, so labels and indexes are
  // the ones it assigns and not ones made up by the test.
  Json list = Json::array();
  for (const QString& c : contents) list.push_back(Json{{"content", toStd(c)}});
  return parseSubQuestions(toQString(list.dump()));
}

// Each test gets a new model with a spy already listening. open() replaces all settings at once
// under the fixed id "q1", so opening twice means the same question with new settings.
class EssayInputTest : public ::testing::Test {
 protected:
  void open(std::vector<SubQuestion> subQuestions, QList<SubQuestionAnswer> answers = {}, bool answered = false,
            bool recite = false, bool selfMarking = true) {
    model.setSettings({QStringLiteral("q1"), std::move(subQuestions), std::move(answers), answered, recite, selfMarking});
  }
  QVariant role(int row, const char* name) const {
    // Looks the role number up by its name, as a QML delegate would use it. A name that does not
    // exist gives role 0, which is the display role, and not an error.
    return model.data(model.index(row), model.roleNames().key(name));
  }
  // One role over all rows, as strings. Booleans come out as "true" and "false", which lets a
  // whole column be compared in one line.
  QStringList column(const char* name) const {
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i) out << role(i, name).toString();
    return out;
  }
  EssayQuestionWidgetModel model;
  // Must stay below model: members are constructed in order of declaration, and the spy connects
  // to it.
  QSignalSpy reported{&model, &EssayQuestionWidgetModel::answersChanged};
};

TEST_F(EssayInputTest, CardsFollowTheSubQuestionsInLabelOrder) {
  // The numbers 2, 10 and 1 are sorted as numbers, so 10 comes after 2. The text without a marker
  // goes last and takes its heading from its place, the fourth.
  open(subs({QStringLiteral("<p>【问题2】乙</p>"), QStringLiteral("<p>【问题10】癸</p>"), QStringLiteral("<p>【问题1】甲</p>"),
             QStringLiteral("<p>补充说明</p>")}));
  EXPECT_EQ(column("heading"), (QStringList{"问题 1", "问题 2", "问题 10", "问题 4"}));
  EXPECT_EQ(column("answer"), (QStringList{"", "", "", ""}));
  EXPECT_TRUE(model.showFields());
  EXPECT_FALSE(model.canSubmit());
}

TEST_F(EssayInputTest, TheSubmitButtonWaitsForEveryAnswer) {
  struct Case {
    const char* name;
    QStringList typed;  // per field; fields not listed stay untouched
    bool canSubmit;
  };
  const std::vector<Case> cases = {
      {"nothing typed", {}, false},
      {"one of two", {QStringLiteral("甲")}, false},
      {"blanks only in one", {QStringLiteral("甲"), QStringLiteral("  \n\t")}, false},
      {"both", {QStringLiteral("甲"), QStringLiteral("乙")}, true},
      {"typed, then cleared", {QStringLiteral("甲"), QString()}, false},
  };
  for (const auto& c : cases) {
    // Opening with an empty answer list also clears what the previous case typed, so the cases do
    // not depend on each other.
    open(subs({QStringLiteral("问题1"), QStringLiteral("问题2")}));
    for (int i = 0; i < c.typed.size(); ++i) model.updateAnswer(i, c.typed[i]);
    EXPECT_EQ(model.canSubmit(), c.canSubmit) << c.name;
  }
  // No sub-question at all: only the button, enabled.
  open({});
  EXPECT_EQ(model.count(), 0);
  EXPECT_TRUE(model.canSubmit());
}

TEST_F(EssayInputTest, TypingReportsTheWholeListAndSubmitAsksTheOwner) {
  // The marker brackets are not needed for a label: the plain text "问题2.1" yields "2.1", as the
  // reported answer below shows.
  open(subs({QStringLiteral("问题1"), QStringLiteral("问题2.1")}));
  QSignalSpy submits(&model, &EssayQuestionWidgetModel::submitRequested);
  model.submitAnswers();
  EXPECT_EQ(submits.size(), 0) << "not before every answer is there";

  model.updateAnswer(1, QStringLiteral("乙"));
  ASSERT_EQ(reported.size(), 1);
  // back() is the latest emission and at(0) its one argument. The list has an entry for the field
  // that was typed in and none for the untouched one.
  auto list = reported.back().at(0).value<QList<SubQuestionAnswer>>();
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list[0], (SubQuestionAnswer{1, 1, QStringLiteral("2.1"), QStringLiteral("乙"), std::nullopt}));

  model.updateAnswer(1, QStringLiteral("乙"));
  EXPECT_EQ(reported.size(), 1) << "a field told of its own text changes nothing";
  // There is no row 7. The call is ignored and reports nothing.
  model.updateAnswer(7, QStringLiteral("没有这一题"));
  EXPECT_EQ(reported.size(), 1);

  // Field 0 is typed in after field 1, so it is appended behind it. The list is now in the order
  // 1, 0, and readers have to go by index and not by position.
  model.updateAnswer(0, QStringLiteral("甲"));
  model.updateAnswer(1, QStringLiteral("乙乙"));
  list = reported.back().at(0).value<QList<SubQuestionAnswer>>();
  ASSERT_EQ(list.size(), 2) << "one sub-answer per field, in the order first typed";
  EXPECT_EQ(list[0].answer, QStringLiteral("乙乙")) << "replaced in place";
  EXPECT_EQ(list[0].index, 1);
  EXPECT_EQ(list[1].answer, QStringLiteral("甲"));
  model.submitAnswers();
  EXPECT_EQ(submits.size(), 1);
}

TEST_F(EssayInputTest, MarksAreOfferedOncePerAnsweredSubAnswer) {
  // Three states side by side: an answer with text, an answer of blanks, and no answer at all. The
  // last two are expected to behave alike.
  open(subs({QStringLiteral("问题1"), QStringLiteral("问题2"), QStringLiteral("问题3")}),
       {SubQuestionAnswer{0, 0, QStringLiteral("1"), QStringLiteral("甲"), std::nullopt},
        SubQuestionAnswer{1, 1, QStringLiteral("2"), QStringLiteral(" "), std::nullopt}},
       /*answered=*/true);
  EXPECT_FALSE(model.showFields());
  EXPECT_EQ(column("showAnswerBox"), (QStringList{"true", "false", "false"})) << "blank and missing answers show no box";
  EXPECT_EQ(column("canMark"), (QStringList{"true", "false", "false"}));
  EXPECT_EQ(column("mark"), (QStringList{"none", "none", "none"}));

  model.markAnswer(2, true);  // nothing typed: nothing to mark
  EXPECT_EQ(reported.size(), 0);

  // The mark goes into the answer and is reported to the owner. canMark turns false with it, so a
  // second verdict is not offered.
  model.markAnswer(0, false);
  EXPECT_EQ(column("mark"), (QStringList{"wrong", "none", "none"}));
  EXPECT_EQ(column("canMark"), (QStringList{"false", "false", "false"})) << "a mark cannot be changed here";
  ASSERT_EQ(reported.size(), 1);
  EXPECT_EQ(reported.back().at(0).value<QList<SubQuestionAnswer>>()[0].isCorrect, std::optional<bool>(false));
}

TEST_F(EssayInputTest, ReciteModeShowsWhatWasTypedForMarkingButNoFields) {
  open(subs({QStringLiteral("问题1"), QStringLiteral("问题2")}));
  model.updateAnswer(0, QStringLiteral("先写的"));
  // Takes the list from the report, as the owner would store it, and gives it back in the new
  // settings below. The question is still unanswered; it is the recite flag that swaps the fields
  // for boxes.
  const auto typed = reported.back().at(0).value<QList<SubQuestionAnswer>>();
  open(subs({QStringLiteral("问题1"), QStringLiteral("问题2")}), typed, false, /*recite=*/true);
  EXPECT_FALSE(model.showFields());
  EXPECT_EQ(column("showAnswerBox"), (QStringList{"true", "false"}));
  EXPECT_EQ(column("canMark"), (QStringList{"true", "false"}));

  open(subs({QStringLiteral("问题1"), QStringLiteral("问题2")}), typed, false, true, /*selfMarking=*/false);
  EXPECT_EQ(column("canMark"), (QStringList{"false", "false"})) << "no marks in a daily set";
}

TEST_F(EssayInputTest, NewSettingsKeepTheCardsOfTheSameSubQuestions) {
  const auto two = subs({QStringLiteral("问题1"), QStringLiteral("问题2")});
  open(two);
  // Both spies start after the first open, whose own reset must not count. On a reset a view
  // throws its delegates away, text fields included, while dataChanged updates them in place.
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy rows(&model, &QAbstractItemModel::dataChanged);

  open(two, {SubQuestionAnswer{1, 1, QStringLiteral("2"), QStringLiteral("从别处来"), std::nullopt}});
  EXPECT_EQ(resets.size(), 0) << "the fields stay, with their cursors";
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.back().at(0).value<QModelIndex>().row(), 1) << "only the row whose answer changed";
  EXPECT_EQ(column("answer"), (QStringList{"", "从别处来"}));

  open(two, {SubQuestionAnswer{1, 1, QStringLiteral("2"), QStringLiteral("从别处来"), std::nullopt}});
  EXPECT_EQ(rows.size(), 1) << "the same answers tell nothing";

  // One changed sub-question is enough for a reset. No answers come with these settings, so the
  // text from before is gone as well.
  open(subs({QStringLiteral("问题1"), QStringLiteral("问题2（改）")}));
  EXPECT_EQ(resets.size(), 1) << "other sub-questions: other cards";
  EXPECT_EQ(column("answer"), (QStringList{"", ""}));

  model.setSettings({QStringLiteral("q2"), subs({QStringLiteral("问题1"), QStringLiteral("问题2（改）")}), {}, false,
                     false, true});
  EXPECT_EQ(resets.size(), 2) << "another question with the same sub-questions: other cards too";
}

// --- text pushed into a real text field ------------------------------------------------------

class FieldTest : public ::testing::Test {
 protected:
  // Creates a single TextArea without a window. The caller owns what create() returns, hence the
  // unique_ptr; if creation fails, the assertion prints the QML error and the test body is not
  // run.
  void SetUp() override {
    configureQmlEngine(engine);
    QQmlComponent component(&engine);
    component.setData(R"(
      import QtQuick
      import QtQuick.Controls
      TextArea { textFormat: TextEdit.PlainText }
    )", QUrl(QStringLiteral("qrc:/test/EssayField.qml")));
    field.reset(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(field) << component.errorString().toStdString();
  }
  int intOf(const char* name) const { return field->property(name).toInt(); }
  // The second argument is where the cursor ends up, so select(3, 1) makes a backward selection
  // with its cursor at 1.
  void select(int anchor, int cursor) {
    QMetaObject::invokeMethod(field.get(), "select", Q_ARG(int, anchor), Q_ARG(int, cursor));
  }
  // Declared before field so that it is destroyed after it; the item must not outlive its engine.
  QQmlEngine engine;
  std::unique_ptr<QQuickItem> field;
};

TEST_F(FieldTest, TextIsPushedOnlyWhenItDiffersAndTheSelectionStays) {
  struct Case {
    const char* name;
    QString before;
    int anchor, cursor;  // selection before
    QString pushed;
    bool changes;
    int start, end, position;  // selection after
  };
  // Anchor and cursor keep their positions and are cut to the new length: 2 and 5 pushed to three
  // characters become 2 and 3. In the backward case start and end read 1 and 3 as usual, and only
  // the cursor position 1 shows the direction. An empty field is the exception: its cursor at 0
  // moves to the end of the new text, while a cursor at 2 in a filled field stays there.
  const std::vector<Case> cases = {
      {"same text: untouched", QStringLiteral("一二三四"), 1, 3, QStringLiteral("一二三四"), false, 1, 3, 3},
      {"into an empty field: cursor at the end", QString(), 0, 0, QStringLiteral("一二三"), true, 3, 3, 3},
      {"longer text: the cursor stays", QStringLiteral("一二三"), 2, 2, QStringLiteral("一二三四五"), true, 2, 2, 2},
      {"a selection stays", QStringLiteral("一二三四"), 1, 3, QStringLiteral("一二三四五"), true, 1, 3, 3},
      {"a backward selection stays backward", QStringLiteral("一二三四"), 3, 1, QStringLiteral("甲乙丙丁戊"), true, 1, 3, 1},
      {"shorter text: clamped to its end", QStringLiteral("一二三四五"), 2, 5, QStringLiteral("一二三"), true, 2, 3, 3},
      {"emptied", QStringLiteral("一二三"), 1, 1, QString(), true, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    field->setProperty("text", c.before);
    // Selected after the text is set, since setting the text resets cursor and selection.
    select(c.anchor, c.cursor);
    EXPECT_EQ(EssayQuestionWidgetModel::pushText(field.get(), c.pushed), c.changes);
    EXPECT_EQ(field->property("text").toString(), c.pushed);
    EXPECT_EQ(intOf("selectionStart"), c.start);
    EXPECT_EQ(intOf("selectionEnd"), c.end);
    EXPECT_EQ(intOf("cursorPosition"), c.position);
  }
}

TEST_F(FieldTest, AFieldThatIsComposingIsLeftAlone) {
  QQuickWindow window;
  // The field needs a window to take the focus.
  field->setParentItem(window.contentItem());
  window.show();
  field->forceActiveFocus();
  field->setProperty("text", QStringLiteral("答案"));
  // At the end of the two characters, which is where the committed character will be inserted.
  field->setProperty("cursorPosition", 2);
  // Preedit text is what an input method shows while the user is still composing. It is not part
  // of the text property yet.
  QInputMethodEvent composing(QStringLiteral("zhong"), {});
  QCoreApplication::sendEvent(field.get(), &composing);
  // Makes sure that a composition is really running; otherwise the refusal checked next would
  // prove nothing.
  ASSERT_EQ(field->property("preeditText").toString(), QStringLiteral("zhong"));

  EXPECT_FALSE(EssayQuestionWidgetModel::pushText(field.get(), QStringLiteral("别的答案")));
  EXPECT_EQ(field->property("text").toString(), QStringLiteral("答案"));
  EXPECT_EQ(field->property("preeditText").toString(), QStringLiteral("zhong")) << "the composition goes on";

  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("中"));
  QCoreApplication::sendEvent(field.get(), &commit);
  EXPECT_EQ(field->property("text").toString(), QStringLiteral("答案中"));
  // The window ends with this function, the field only with the fixture, so the field is taken out
  // of the scene first.
  field->setParentItem(nullptr);
}

// --- the QML input over its model -------------------------------------------------------------

TEST(EssayQuestionWidgetView, TypingByKeyboardFillsTheModelAndSubmits) {
  // Created before the engine and the window and therefore destroyed after them, so the bindings
  // do not lose their model.
  EssayQuestionWidgetModel model;
  // The second field already has an answer. Text in the first one is all that is missing for the
  // button.
  model.setSettings({QStringLiteral("q1"), subs({QStringLiteral("<p>【问题1】甲</p>"), QStringLiteral("<p>【问题2】乙</p>")}),
                     {SubQuestionAnswer{1, 1, QStringLiteral("2"), QStringLiteral("早先的"), std::nullopt}},
                     false, false, true});
  QSignalSpy submits(&model, &EssayQuestionWidgetModel::submitRequested);
  QQmlEngine engine;
  configureQmlEngine(engine);
  engine.rootContext()->setContextProperty(QStringLiteral("essayModel"), &model);
  QQmlComponent component(&engine);
  component.setData(R"(
    import QtQuick
    import Pellbrook
    Window {
        width: 500; height: 900; visible: true
        EssayQuestionWidget { width: parent.width; model: essayModel }
    }
  )", QUrl(QStringLiteral("qrc:/test/EssayInputScene.qml")));
  std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
  ASSERT_TRUE(window) << component.errorString().toStdString();
  // Key events and focus need a window that is on the screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  auto* first = test::findQuickItem(window->contentItem(), QStringLiteral("essay-field-0"));
  auto* second = test::findQuickItem(window->contentItem(), QStringLiteral("essay-field-1"));
  auto* submit = test::findQuickItem(window->contentItem(), QStringLiteral("essay-submit-button"));
  ASSERT_TRUE(first && second && submit);
  EXPECT_EQ(second->property("text").toString(), QStringLiteral("早先的")) << "a field opens with its answer";
  EXPECT_FALSE(submit->isEnabled());

  first->forceActiveFocus();
  for (char c : {'a', 'b', 'c'}) QTest::keyClick(window.get(), c);
  QTest::keyClick(window.get(), Qt::Key_Return);  // a new line, not a submission
  QTest::keyClick(window.get(), 'd');
  EXPECT_EQ(model.answerAt(0).answer, QStringLiteral("abc\nd"));
  // "abc", the line break and "d" make five characters. Each key is reported to the model and can
  // come back to the field; a cursor moved by that would have put later letters in the wrong
  // place.
  EXPECT_EQ(first->property("cursorPosition").toInt(), 5) << "the report of each key leaves the cursor alone";
  EXPECT_TRUE(submit->isEnabled());

  // Tab leaves the field for the next one, then for the button, which Enter presses.
  QTest::keyClick(window.get(), Qt::Key_Tab);
  EXPECT_TRUE(second->hasActiveFocus());
  QTest::keyClick(window.get(), Qt::Key_Tab);
  EXPECT_TRUE(submit->hasActiveFocus());
  EXPECT_EQ(model.answerAt(1).answer, QStringLiteral("早先的")) << "no tab character typed";
  QTest::keyClick(window.get(), Qt::Key_Return);
  EXPECT_EQ(submits.size(), 1);

  // Submitted: the answers show in boxes with the mark buttons.
  model.setSettings({QStringLiteral("q1"), subs({QStringLiteral("<p>【问题1】甲</p>"), QStringLiteral("<p>【问题2】乙</p>")}),
                     QList<SubQuestionAnswer>(model.answers()), true, false, true});
  EXPECT_FALSE(first->isVisible());
  EXPECT_FALSE(submit->isVisible());
  auto* markRight = test::findQuickItem(window->contentItem(), QStringLiteral("essay-mark-right-0"));
  ASSERT_TRUE(markRight);
  EXPECT_TRUE(markRight->isVisible());
  // Emits the button's signal directly, so the test does not depend on where the button is laid
  // out.
  QMetaObject::invokeMethod(markRight, "clicked");
  EXPECT_EQ(model.answerAt(0).isCorrect, std::optional<bool>(true));
  // With the verdict stored the answer can no longer be marked, and the button goes.
  EXPECT_FALSE(markRight->isVisible());
}

}  // namespace
}  // namespace pellbrook
