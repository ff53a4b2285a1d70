/*
 * Checks the answer card at three levels: the pure layout arithmetic, the model that turns
 * question statuses into labels and counts, and the overlay itself, tapped with real mouse events.
 * The layout and model tests need no window, so they run on plain values. The last test loads a
 * small QML scene whose window counts close signals and records tapped indexes as properties,
 * which the test reads back. Its steps share that scene and its running totals, so their order
 * matters.
 */
#include "ui/pages/practice/answer_card/answer_card_overlay.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include "core/platform/qml_engine_setup.h"
#include "support/quick_items.h"

namespace pellbrook {
namespace {

using SizeClass = AnswerCardLayout::SizeClass;

TEST(AnswerCardLayoutTest, SizesFollowTheAvailableSpace) {
  struct Case {
    const char* name;
    double width, height;
    int questions;
    SizeClass sizeClass;
    double cardWidth, cardHeight, wanted;
    int columns, rows;
  };
  // The rows are the questions divided by the columns, rounded up: 100 over 11 gives 10. In the
  // medium and wide cases the wanted height is 212 plus 48 for a row and 10 between rows, so one
  // row wants 260 and ten want 212 + 480 + 90 = 782. The card then gets that height held between a
  // lowest of 300 and a highest that depends on the window: 656 of 800 here. In the 300 high
  // window the highest is 246, and it wins over the lowest of 300.
  const Case cases[] = {
      {"few questions: lowest height", 1000, 800, 5, SizeClass::Medium, 840, 300, 260, 11, 1},
      {"many questions: highest height, the grid scrolls", 1000, 800, 100, SizeClass::Medium, 840, 656, 782, 11, 10},
      {"compact takes the width less its margins", 500, 800, 50, SizeClass::Compact, 476, 636, 636, 7, 8},
      {"wide: at most 760 high", 1400, 900, 120, SizeClass::Wide, 920, 760, 782, 12, 10},
      {"no questions", 1000, 800, 0, SizeClass::Medium, 840, 300, 212, 11, 0},
      {"low window: the lowest never exceeds the highest", 700, 300, 40, SizeClass::Medium, 636, 246, 492, 8, 5},
  };
  // The case name is added to each check because all six share the same lines, and a failure would
  // not tell which row it came from.
  for (const Case& c : cases) {
    const AnswerCardLayout l = answerCardLayout(c.width, c.height, c.questions);
    EXPECT_EQ(l.sizeClass, c.sizeClass) << c.name;
    EXPECT_DOUBLE_EQ(l.cardWidth, c.cardWidth) << c.name;
    EXPECT_DOUBLE_EQ(l.cardHeight, c.cardHeight) << c.name;
    EXPECT_DOUBLE_EQ(l.wantedHeight, c.wanted) << c.name;
    EXPECT_EQ(l.columns, c.columns) << c.name;
    EXPECT_EQ(l.rows, c.rows) << c.name;
  }
}

// Rows 0 to 8 are right, 9 to 11 wrong, and the other 38 keep the default, which counts as not
// answered.
QList<AnswerCardQuestionStatus> fiftyWithTwelveAnswered() {
  QList<AnswerCardQuestionStatus> statuses(50);
  for (int i = 0; i < 9; ++i) statuses[i] = {true, true};
  for (int i = 9; i < 12; ++i) statuses[i] = {true, false};
  return statuses;
}

TEST(AnswerCardModelTest, CountsLabelsAndStatuses) {
  AnswerCardModel model;
  auto statuses = fiftyWithTwelveAnswered();
  statuses[12] = {true, std::nullopt};  // answered without a right-or-wrong result
  model.setStatuses(statuses);
  // The right count is handed over separately from the statuses, so a caller has to keep the two
  // in step.
  model.setRightCount(9);
  model.setCurrentIndex(2);
  EXPECT_EQ(model.subtitle(), QStringLiteral("点击题号快速跳转 · 已答 13/50"));
  EXPECT_EQ(model.total(), 50);
  EXPECT_EQ(model.answeredCount(), 13);
  EXPECT_EQ(model.rightCount(), 9);
  // The ungraded answer is not counted as wrong: 13 answered less 9 right would give 4, while
  // three rows hold a wrong result.
  EXPECT_EQ(model.wrongCount(), 3);

  const auto at = [&](int row, int role) { return model.data(model.index(row), role); };
  EXPECT_EQ(at(0, AnswerCardModel::StatusRole).toString(), QStringLiteral("right"));
  EXPECT_EQ(at(10, AnswerCardModel::StatusRole).toString(), QStringLiteral("wrong"));
  // Row 12 counts towards the 13 answered in the subtitle, yet its cell reads as unanswered
  // because there is no result to colour it by.
  EXPECT_EQ(at(12, AnswerCardModel::StatusRole).toString(), QStringLiteral("unanswered"));
  // Rows are zero-based and spoken numbers start at 1, so current index 2 is question 3; the
  // suffix for the current question comes last.
  EXPECT_EQ(at(2, AnswerCardModel::AccessibleNameRole).toString(), QStringLiteral("第3题，正确，当前题"));
  EXPECT_EQ(at(12, AnswerCardModel::AccessibleNameRole).toString(), QStringLiteral("第13题，未答"));
  EXPECT_EQ(at(49, AnswerCardModel::NumberRole).toInt(), 50);
}

// A set of thousands reaches the card as a byte per question: every status
// has a byte of its own and comes back from it whole.
TEST(AnswerCardModelTest, StatusCodesCarryEveryStatus) {
  QList<AnswerCardQuestionStatus> every;
  // Two answered values, three results (none, right, wrong) and two upload states give the 12
  // combinations counted below, including ones such as a result without an answer.
  for (bool answered : {false, true}) {
    for (std::optional<bool> correct : {std::optional<bool>(), std::optional<bool>(true), std::optional<bool>(false)}) {
      for (bool pending : {false, true}) every.append({answered, correct, pending});
    }
  }
  QByteArray codes;
  for (const AnswerCardQuestionStatus& s : every) {
    const quint8 code = answerCardCodeOf(s);
    // Looked up before the byte is appended, so it is compared with the bytes of the earlier
    // statuses and not with itself.
    EXPECT_FALSE(codes.contains(char(code))) << "two statuses share the byte " << int(code);
    EXPECT_EQ(answerCardStatusOfCode(code), s) << int(code);
    codes.append(char(code));
  }
  // The same twelve statuses go in by both routes; the list model serves as the reference, so the
  // test needs no table of expected texts.
  AnswerCardModel byCodes;
  byCodes.setStatusCodes(codes);
  AnswerCardModel byList;
  byList.setStatuses(every);
  EXPECT_EQ(byCodes.total(), 12);
  EXPECT_EQ(byCodes.subtitle(), byList.subtitle());
  EXPECT_EQ(byCodes.uploadPendingCount(), byList.uploadPendingCount());
  for (int row = 0; row < 12; ++row) {
    for (int role : {int(AnswerCardModel::StatusRole), int(AnswerCardModel::UploadPendingRole)}) {
      EXPECT_EQ(byCodes.data(byCodes.index(row), role), byList.data(byList.index(row), role)) << row;
    }
  }
}

// Loads the overlay in a real window of 1000 by 800 with seven questions: one right, one wrong,
// one answered without a result and four open. Helpers find items by name and click at a point
// given in the item's own coordinates.
class AnswerCardViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    configureQmlEngine(engine);
    QQmlComponent component(&engine);
    component.setData(R"(
      import QtQuick
      import Pellbrook
      Window {
          width: 1000; height: 800; visible: true
          property alias overlay: overlay
          property int closed: 0
          property var tapped: []
          AnswerCardOverlay {
              id: overlay
              anchors.fill: parent
              currentIndex: 2
              rightCount: 1
              questionStatuses: [
                  { isAnswered: true, isCorrect: true }, { isAnswered: true, isCorrect: false },
                  { isAnswered: false, isCorrect: null }, { isAnswered: true, isCorrect: null },
                  { isAnswered: false, isCorrect: null }, { isAnswered: false, isCorrect: null },
                  { isAnswered: false, isCorrect: null }
              ]
              onClose: closed++
              onQuestionTap: (index) => tapped.push(index)
          }
      }
    )", QUrl(QStringLiteral("qrc:/test/AnswerCardScene.qml")));
    // A scene that does not compile yields null here, and the assertion below prints the QML error
    // instead of crashing on the first lookup.
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    // Mouse events need a window that is on screen, so no test body starts before it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  QQuickItem* find(const QString& name) const { return test::findQuickItem(window->contentItem(), name); }
  void tapAt(QQuickItem* item, QPointF local) {
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, item->mapToScene(local).toPoint());
  }
  void tapCentre(QQuickItem* item) { tapAt(item, QPointF(item->width() / 2, item->height() / 2)); }

  QQmlEngine engine;
  // Declared after the engine so that it is destroyed first: the window's QML objects must go
  // before the engine that runs them.
  std::unique_ptr<QQuickWindow> window;
};

TEST_F(AnswerCardViewTest, TapsCloseJumpOrStayOnTheCard) {
  QQuickItem* dialog = find(QStringLiteral("answer-card-dialog"));
  ASSERT_TRUE(dialog);
  // Seven questions fit one row of 11 columns and want 260, so the card takes its lowest height of
  // 300.
  EXPECT_DOUBLE_EQ(dialog->width(), 840);
  EXPECT_DOUBLE_EQ(dialog->height(), 300);
  EXPECT_EQ(find(QStringLiteral("answer-card-subtitle"))->property("text").toString(),
            QStringLiteral("点击题号快速跳转 · 已答 3/7"));
  EXPECT_EQ(find(QStringLiteral("answer-card-count-2"))->property("value").toInt(), 1);
  EXPECT_EQ(find(QStringLiteral("answer-card-count-3"))->property("value").toInt(), 1);

  QQuickItem* question = find(QStringLiteral("answer-card-question-6"));
  ASSERT_TRUE(question);
  tapCentre(question);
  // The tap reports the zero-based index, 6 being the last of seven questions.
  EXPECT_EQ(window->property("tapped").toList(), QVariantList{6});

  // Were the card to let this click through, it would land on the backdrop and count as a close.
  // The zero below also shows that jumping to a question does not by itself emit the close signal.
  tapAt(dialog, QPointF(dialog->width() - 4, dialog->height() - 4));  // the card's corner, no control
  EXPECT_EQ(window->property("closed").toInt(), 0);

  tapAt(window->contentItem(), QPointF(10, 10));  // the backdrop
  EXPECT_EQ(window->property("closed").toInt(), 1);
  // The signal is raised directly, without a click, and the counter runs on from the backdrop's 1
  // to 2.
  QMetaObject::invokeMethod(find(QStringLiteral("answer-card-close")), "clicked");
  EXPECT_EQ(window->property("closed").toInt(), 2);
}

}  // namespace
}  // namespace pellbrook
