// The practice screen as QML over a practice set, driven from the keyboard and
// the mouse: the arrow keys page it from the moment it shows, after a button
// of its bars was pressed and after any overlay has closed; Esc closes the
// overlay and leaves a text field; Enter and Space press the focused button,
// which shows a ring; paging hands the focus to the shown question; the bar's
// tool tips stay off the draft paper.
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "app_bootstrap/app_bootstrap.h"
#include "core/platform/frame_scheduler.h"
#include "core/platform/qml_engine_setup.h"
#include "support/practice_session_fixture.h"
#include "support/quick_items.h"
#include "support/wait.h"
#include "ui/page_model/page_scope.h"
#include "ui/pages/practice/practice_page_model.h"
#include "ui/widgets/drawing_board/drawing_board_controller.h"

namespace pellbrook {
namespace {

class PracticePageKeysTest : public test::PracticeSessionFixture {
 protected:
  void TearDown() override {
    engine.reset();
    scope.reset();
    bootstrap.reset();
    PracticeSessionFixture::TearDown();
  }

  // The practice screen of `location` in a window of its own, once its set shows.
  void open(const QString& location, const QVariantMap& extra = {}) {
    bootstrap = std::make_unique<AppBootstrap>(prefs, eventLoopFrameScheduler(),
                                               test::practiceServiceOverrides(client.get(), questionDb, userDb));
    AppRouter* router = bootstrap->router();
    router->go(location, extra);
    ASSERT_EQ(router->visiblePage().page, QStringLiteral("PracticePage"));
    scope = std::make_unique<PageScope>(bootstrap->sharedContainer(), router);
    engine = std::make_unique<QQmlApplicationEngine>();
    configureQmlEngine(*engine);
    PageScope::install(engine->rootContext(), scope.get());
    engine->rootContext()->setContextProperty(QStringLiteral("testRouter"), router);
    engine->rootContext()->setContextProperty(QStringLiteral("testEntry"), router->visibleEntryInfo());
    engine->loadData(R"(
      import QtQuick
      import QtQuick.Window
      import Pellbrook
      Window {
        width: 800; height: 800; visible: true
        PracticePage {
          anchors.fill: parent
          arguments: testEntry.arguments
          router: testRouter
          entryId: testEntry.id
        }
      })");
    ASSERT_FALSE(engine->rootObjects().isEmpty());
    window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }

  QQuickItem* item(const char* name) const {
    return test::findQuickItem(window->contentItem(), QString::fromLatin1(name));
  }

  // The page that has settled, as the app bar shows it ("2/3" → 1).
  int page() const {
    QQuickItem* position = item("practicePosition");
    return position ? position->property("text").toString().section(QLatin1Char('/'), 0, 0).toInt() - 1 : -1;
  }

  void waitForPager() {
    ASSERT_TRUE(test::waitUntil([&] {
      QQuickItem* pager = item("practicePager");
      return pager && pager->property("itemCount").toInt() == 3 && page() == 0;
    }));
  }

  void click(QQuickItem* target) {
    ASSERT_TRUE(target);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
  }

  // An arrow key pages from wherever the set stands.
  void expectArrowKeysPage(const char* after) {
    const int from = page();
    const bool forward = from < 2;
    QTest::keyClick(window, forward ? Qt::Key_Right : Qt::Key_Left);
    EXPECT_TRUE(test::waitUntil([&] { return page() == from + (forward ? 1 : -1); }))
        << "the arrow keys did not page after " << after << " (page " << page() << ")";
  }

  bool shown(const char* name) const {
    QQuickItem* found = item(name);
    return found && found->isVisible();
  }

  QString focusedName() const {
    QQuickItem* focused = window->activeFocusItem();
    return focused ? focused->objectName() : QStringLiteral("(none)");
  }

  // A popup (a tool tip) is shown with `text` in it.
  bool popupShows(const QString& text) const { return popupShows(window->contentItem(), text, false); }
  static bool popupShows(QQuickItem* root, const QString& text, bool inPopup) {
    if (!root || !root->isVisible()) return false;
    inPopup = inPopup || root->inherits("QQuickPopupItem");
    if (inPopup && root->property("text").toString() == text) return true;
    for (QQuickItem* child : root->childItems()) {
      if (popupShows(child, text, inPopup)) return true;
    }
    return false;
  }

  std::unique_ptr<AppBootstrap> bootstrap;
  std::unique_ptr<PageScope> scope;
  std::unique_ptr<QQmlApplicationEngine> engine;
  QQuickWindow* window = nullptr;
};

const QString kChapter = QStringLiteral("/question_bank/subject/s1/chapter/c1/practice?name=%E7%AC%AC%E4%B8%80%E7%AB%A0");

TEST_F(PracticePageKeysTest, ArrowKeysPageFromTheStartAndAfterABarButton) {
  open(kChapter);
  waitForPager();
  QTest::keyClick(window, Qt::Key_Right);
  EXPECT_TRUE(test::waitUntil([&] { return page() == 1; })) << "no click needed before the keys work";

  click(item("nextButton"));
  ASSERT_TRUE(test::waitUntil([&] { return page() == 2; }));

  QTest::keyClick(window, Qt::Key_Left);
  EXPECT_TRUE(test::waitUntil([&] { return page() == 1; })) << "the bar button kept the keys";
}

// Whichever way an overlay closes, the pager has the keys again.
TEST_F(PracticePageKeysTest, FocusReturnsToThePagerWhenAnOverlayCloses) {
  open(kChapter);
  waitForPager();
  struct Case {
    const char* name;
    const char* opener;
    const char* overlay;
    std::function<void()> close;
  };
  const std::vector<Case> cases = {
      {"answer card, Esc", "answerCardButton", "answerCardOverlay", [&] { QTest::keyClick(window, Qt::Key_Escape); }},
      {"answer card, its close button", "answerCardBarButton", "answerCardOverlay",
       [&] { click(item("answer-card-close")); }},
      {"answer card, the backdrop", "answerCardButton", "answerCardOverlay",
       [&] { QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(5, window->height() / 2)); }},
      {"answer card, a question chosen", "answerCardButton", "answerCardOverlay",
       [&] { click(item("answer-card-question-0")); }},
      {"settings sheet, Esc", "settingsButton", "settingsSheet", [&] { QTest::keyClick(window, Qt::Key_Escape); }},
      {"settings sheet, its close button", "settingsButton", "settingsSheet", [&] { click(item("settingsClose")); }},
      {"draft paper, Esc", "draftPaperButton", "draftPaperOverlay", [&] { QTest::keyClick(window, Qt::Key_Escape); }},
      {"draft paper, 关闭", "draftPaperButton", "draftPaperOverlay", [&] { click(item("draftCloseButton")); }},
      {"draft paper, the bar button", "draftPaperButton", "draftPaperOverlay",
       [&] { click(item("draftPaperButton")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    click(item(c.opener));
    ASSERT_TRUE(test::waitUntil([&] {
      QObject* overlay = window->findChild<QObject*>(QString::fromLatin1(c.overlay));
      return overlay && (overlay->property("opened").isValid() ? overlay->property("opened").toBool()
                                                               : overlay->property("visible").toBool());
    }));
    const int before = page();
    QTest::keyClick(window, Qt::Key_Right);
    QTest::keyClick(window, Qt::Key_Left);
    EXPECT_EQ(page(), before) << "no paging while an overlay covers the pager";
    c.close();
    ASSERT_TRUE(test::waitUntil([&] {
      QObject* overlay = window->findChild<QObject*>(QString::fromLatin1(c.overlay));
      return overlay && !overlay->property("visible").toBool();
    }));
    expectArrowKeysPage(c.name);
  }
}

// In an essay field the arrow keys move the cursor; Esc gives them back to the pager.
TEST_F(PracticePageKeysTest, EscLeavesAnEssayFieldForThePager) {
  open(kChapter);
  waitForPager();
  QTest::keyClick(window, Qt::Key_Right);
  QTest::keyClick(window, Qt::Key_Right);
  ASSERT_TRUE(test::waitUntil([&] { return page() == 2; }));
  QQuickItem* field = test::findQuickItem(item("practice-page-2"), QStringLiteral("essay-field-0"));
  ASSERT_TRUE(field);
  click(field);
  ASSERT_TRUE(field->hasActiveFocus());
  QTest::keyClick(window, Qt::Key_A);
  QTest::keyClick(window, Qt::Key_B);
  QTest::keyClick(window, Qt::Key_Left);
  QTest::keyClick(window, Qt::Key_Left);
  EXPECT_EQ(field->property("text").toString(), QStringLiteral("ab"));
  EXPECT_EQ(field->property("cursorPosition").toInt(), 0) << "the keys moved the cursor";
  EXPECT_EQ(page(), 2);

  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_FALSE(field->hasActiveFocus());
  expectArrowKeysPage("Esc in an essay field");
  EXPECT_EQ(field->property("text").toString(), QStringLiteral("ab")) << "leaving the field keeps its text";
}

// Paging from the keyboard hands the focus to the question it shows: its first
// option, or the answer field of a question without options (Esc leaves it for
// the arrow keys). Paging by pointer leaves the arrow keys with the pager.
TEST_F(PracticePageKeysTest, PagingFromTheKeyboardPutsTheFocusOnTheShownQuestion) {
  open(kChapter);
  waitForPager();
  const auto keys = [this](std::vector<Qt::Key> pressed) {
    return [this, pressed] {
      for (Qt::Key key : pressed) QTest::keyClick(window, key);
    };
  };
  const auto pressButton = [this](const char* name, Qt::Key key) {
    return [this, name, key] {
      item(name)->forceActiveFocus(Qt::TabFocusReason);
      QTest::keyClick(window, key);
    };
  };
  struct Case {
    const char* name;
    std::function<void()> page;
    int to;
    QString focus;
    bool onThePage;  // else the pager
  };
  const QString firstOption = QStringLiteral("question-option-A");
  const QString answerField = QStringLiteral("essay-field-0");
  const QString pager = QStringLiteral("practicePager");
  const std::vector<Case> cases = {
      {"the right arrow", keys({Qt::Key_Right}), 1, firstOption, true},
      {"the right arrow onto a question without options", keys({Qt::Key_Right}), 2, answerField, true},
      {"Esc, then the left arrow", keys({Qt::Key_Escape, Qt::Key_Left}), 1, firstOption, true},
      {"下一题 by Enter", pressButton("nextButton", Qt::Key_Return), 2, answerField, true},
      {"上一题 by Space", pressButton("previousButton", Qt::Key_Space), 1, firstOption, true},
      {"上一题 by the mouse", [this] { click(item("previousButton")); }, 0, pager, false},
      {"the right arrow after the mouse", keys({Qt::Key_Right}), 1, firstOption, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.page();
    ASSERT_TRUE(test::waitUntil([&] { return page() == c.to; }));
    QQuickItem* shownPage = item(("practice-page-" + std::to_string(c.to)).c_str());
    ASSERT_TRUE(shownPage);
    EXPECT_TRUE(test::waitUntil([&] {
      QQuickItem* focused = window->activeFocusItem();
      return focused && focused->objectName() == c.focus && (!c.onThePage || shownPage->isAncestorOf(focused));
    })) << "the focus is on " << focusedName().toStdString();
    if (c.focus == firstOption) {
      QQuickItem* ring = test::findQuickItem(window->activeFocusItem(), QStringLiteral("focusRing"));
      EXPECT_TRUE(ring && ring->isVisible()) << "the focused option shows its ring";
    }
  }
  // From the first option one Tab reaches the next.
  QTest::keyClick(window, Qt::Key_Tab);
  EXPECT_EQ(focusedName(), QStringLiteral("question-option-B"));
}

// A daily set from the keyboard alone: Down reaches the first option from the
// pager, Down and Up move between the options, Enter answers.
TEST_F(PracticePageKeysTest, DownAndUpMoveBetweenTheOptionsOfADailyQuestion) {
  open(QStringLiteral("/daily_practice/do"), QVariantMap{{"subjectId", "s1"},
                                                         {"objectName", "每日打卡"},
                                                         {"questionIds", QStringList{"q1", "q4", "q5"}},
                                                         {"dailyPracticeId", "d1"},
                                                         {"dayKey", "2026-12-14"}});
  waitForPager();
  auto* vm = window->findChild<PracticePageModel*>();
  ASSERT_TRUE(vm);
  const auto answered = [vm](int index) { return vm->notifier()->state().questions.at(index).isAnswered; };

  // The first question: Down from the pager reaches its first option, Down
  // and Up move between them, Enter answers with the focused one.
  QTest::keyClick(window, Qt::Key_Down);
  EXPECT_TRUE(test::waitUntil([&] { return focusedName() == QStringLiteral("question-option-A"); }))
      << "Down from the pager: " << focusedName().toStdString();
  QTest::keyClick(window, Qt::Key_Down);
  EXPECT_EQ(focusedName(), QStringLiteral("question-option-B")) << "Down moves to the next option";
  QTest::keyClick(window, Qt::Key_Down);
  EXPECT_EQ(focusedName(), QStringLiteral("question-option-B")) << "the last option keeps the focus";
  QTest::keyClick(window, Qt::Key_Up);
  EXPECT_EQ(focusedName(), QStringLiteral("question-option-A")) << "Up moves back";
  QTest::keyClick(window, Qt::Key_Return);
  EXPECT_TRUE(test::waitUntil([&] { return answered(0); })) << "Enter answered the first question";
}

// A daily set answered from the keyboard alone, one key each: Enter answers
// the focused option, Right pages on, and the next question's first option
// has the keys at once, so the next Enter answers it.
TEST_F(PracticePageKeysTest, AfterAnAnswerRightHandsTheNextQuestionsOptionsTheKeys) {
  open(QStringLiteral("/daily_practice/do"), QVariantMap{{"subjectId", "s1"},
                                                         {"objectName", "每日打卡"},
                                                         {"questionIds", QStringList{"q1", "q4", "q5"}},
                                                         {"dailyPracticeId", "d1"},
                                                         {"dayKey", "2026-12-14"}});
  waitForPager();
  auto* vm = window->findChild<PracticePageModel*>();
  ASSERT_TRUE(vm);
  const auto answered = [vm](int index) { return vm->notifier()->state().questions.at(index).isAnswered; };
  QTest::keyClick(window, Qt::Key_Down);
  ASSERT_TRUE(test::waitUntil([&] { return focusedName() == QStringLiteral("question-option-A"); }));
  for (int question = 0; question < 3; ++question) {
    SCOPED_TRACE(question);
    QQuickItem* shownPage = item(("practice-page-" + std::to_string(question)).c_str());
    ASSERT_TRUE(shownPage);
    ASSERT_TRUE(test::waitUntil([&] {
      QQuickItem* focused = window->activeFocusItem();
      return focused && focused->objectName() == QStringLiteral("question-option-A") && shownPage->isAncestorOf(focused);
    })) << "the focus is on " << focusedName().toStdString();
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return answered(question); })) << "one Enter answered it";
    if (question < 2) {
      QTest::keyClick(window, Qt::Key_Right);
      ASSERT_TRUE(test::waitUntil([&] { return page() == question + 1; }));
    }
  }
}

// The draft paper button's tool tip would lie over the sheet's 保存: it goes
// when the sheet opens, though the pointer still rests on the button.
TEST_F(PracticePageKeysTest, TheDraftPaperButtonsTipGoesWhenTheSheetOpens) {
  open(kChapter);
  waitForPager();
  QQuickItem* button = item("draftPaperButton");
  ASSERT_TRUE(button);
  const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
  QTest::mouseMove(window, centre);
  ASSERT_TRUE(test::waitUntil([&] { return popupShows(QStringLiteral("草稿纸")); })) << "the tip shows on hover";
  QTest::mouseClick(window, Qt::LeftButton, {}, centre);
  ASSERT_TRUE(test::waitUntil([&] { return shown("draftSaveButton"); }));
  EXPECT_TRUE(test::waitUntil([&] { return !popupShows(QStringLiteral("草稿纸")); }))
      << "the tip still covers the sheet";
}

// From the keyboard alone: Tab reaches the bar's buttons, Enter and Space
// press them, and the focused one wears the focus ring.
TEST_F(PracticePageKeysTest, EnterAndSpacePressTheFocusedButtonWhichShowsARing) {
  open(kChapter);
  waitForPager();
  struct Case {
    const char* button;
    Qt::Key key;
    std::function<bool()> pressed;
  };
  const std::vector<Case> cases = {
      {"nextButton", Qt::Key_Space, [&] { return page() == 1; }},
      {"nextButton", Qt::Key_Return, [&] { return page() == 2; }},
      {"previousButton", Qt::Key_Enter, [&] { return page() == 1; }},
      {"answerCardBarButton", Qt::Key_Return, [&] { return shown("answerCardOverlay"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.key));
    QQuickItem* button = item(c.button);
    ASSERT_TRUE(button);
    button->forceActiveFocus(Qt::TabFocusReason);
    QQuickItem* ring = test::findQuickItem(button, QStringLiteral("focusRing"));
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->isVisible()) << "the focused button shows its ring";
    QTest::keyClick(window, c.key);
    EXPECT_TRUE(test::waitUntil(c.pressed));
  }
  // Esc closes the card the last case opened, and the arrow keys page again.
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_TRUE(test::waitUntil([&] { return !shown("answerCardOverlay"); }));
  expectArrowKeysPage("Esc on the answer card");
}

// The draft paper by mouse and keyboard: a drag draws with the chosen tool and
// colour, the keys undo and redo on the board, Tab shows the board's ring and a
// press on it hides the ring again, and 保存 stores what was drawn.
TEST_F(PracticePageKeysTest, TheDraftPaperDrawsFromTheMouseAndTakesTheKeys) {
  open(kChapter);
  waitForPager();
  click(item("draftPaperButton"));
  ASSERT_TRUE(test::waitUntil([&] { return shown("drawingBoard"); }));
  QQuickItem* board = item("drawingBoard");
  auto* controller = qvariant_cast<DrawingBoardController*>(board->property("controller"));
  ASSERT_TRUE(controller);

  click(item("tool-3"));  // rectangle
  click(item("colorChip"));
  ASSERT_TRUE(test::waitUntil([&] { return shown("color-2"); }));
  click(item("color-2"));
  EXPECT_EQ(controller->color(), QColor(0xFF2196F3u));
  ASSERT_TRUE(test::waitUntil([&] { return !shown("color-2"); })) << "the menu closes";
  const QPoint from = board->mapToScene(QPointF(40, 40)).toPoint();
  const QPoint to = board->mapToScene(QPointF(160, 120)).toPoint();
  QTest::mousePress(window, Qt::LeftButton, {}, from);
  for (int i = 1; i <= 6; ++i) QTest::mouseMove(window, from + (to - from) * i / 6);
  QTest::mouseRelease(window, Qt::LeftButton, {}, to);
  ASSERT_EQ(controller->shapes().size(), 1u);
  const auto shapes = controller->shapes();
  const auto& rectangle = std::get<RectangleShape>(shapes.front());
  EXPECT_EQ(rectangle.startPoint, QPointF(40, 40));
  EXPECT_EQ(rectangle.endPoint, QPointF(160, 120));
  EXPECT_EQ(rectangle.paint.color, 0xFF2196F3u);

  QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(controller->isEmpty()) << "Ctrl+Z undoes";
  QTest::keyClick(window, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_FALSE(controller->isEmpty()) << "Ctrl+Y redoes";
  item("draftClearButton")->forceActiveFocus(Qt::TabFocusReason);
  QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(controller->isEmpty()) << "the keys work from a button of the sheet too";
  QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(controller->isEmpty()) << "Ctrl+Shift+Z redoes";
  board->forceActiveFocus(Qt::MouseFocusReason);
  QTest::keyClick(window, Qt::Key_Plus);
  EXPECT_GT(controller->zoom(), 1.0) << "+ zooms the focused board";
  QTest::keyClick(window, Qt::Key_0);

  // From the sheet's last button Tab reaches the board, whose keys then work.
  item("draftCloseButton")->forceActiveFocus(Qt::TabFocusReason);
  QTest::keyClick(window, Qt::Key_Tab);
  EXPECT_TRUE(board->hasActiveFocus());
  QQuickItem* ring = test::findQuickItem(board, QStringLiteral("focusRing"));
  ASSERT_TRUE(ring);
  EXPECT_TRUE(ring->isVisible()) << "the board reached by Tab shows its ring";
  QTest::mouseClick(window, Qt::LeftButton, {}, board->mapToScene(QPointF(300, 60)).toPoint());
  EXPECT_FALSE(ring->isVisible()) << "drawing with the mouse hides it";

  click(item("draftSaveButton"));
  ASSERT_TRUE(test::waitUntil([&] { return !shown("draftPaperOverlay"); }));
  EXPECT_TRUE(test::waitUntil([&] {
    auto* vm = window->findChild<PracticePageModel*>();
    const auto& questions = vm->notifier()->state().questions;
    return questions.at(0).note && questions.at(0).note->contains(QStringLiteral("\"Rectangle\""));
  })) << "保存 stores the drawing as the question's note";
}

// A saved attempt that could not be read: the screen offers 重试 and 重新开始.
TEST_F(PracticePageKeysTest, AFailedResumeOffersRetryAndANewStart) {
  practice->serveDetail(QStringLiteral("saved"));
  practice->offline = true;
  open(kChapter + QStringLiteral("&examId=saved"));
  ASSERT_TRUE(test::waitUntil([&] { return shown("practiceError"); }));
  EXPECT_TRUE(shown("retryResumeButton"));
  EXPECT_TRUE(shown("startNewAttemptButton"));
  EXPECT_TRUE(shown("errorBackButton"));

  practice->offline = false;
  QQuickItem* startAnew = item("startNewAttemptButton");
  startAnew->forceActiveFocus(Qt::TabFocusReason);
  QTest::keyClick(window, Qt::Key_Return);
  ASSERT_TRUE(test::waitUntil([&] { return shown("practicePager"); }));
  EXPECT_FALSE(shown("practiceError"));
  EXPECT_FALSE(practice->exams.contains(QStringLiteral("saved")));
  EXPECT_TRUE(test::waitUntil([&] { return practice->exams.size() == 1; })) << "a new attempt was made";
}

}  // namespace
}  // namespace pellbrook
