#include "draft_paper_shots.h"

#include <QTest>

#include <iostream>

#include "support/quick_items.h"
#include "support/shot_tools.h"
#include "support/wait.h"
#include "ui/pages/practice/practice_page_model.h"
#include "ui/theme/app_theme.h"

namespace pellbrook::test {
namespace {

using Tool = DrawingBoardController::Tool;

// The practice screen in a window of its own, driven as a user would.
class Screen {
 public:
  Screen(const PracticeScreenOpener& open, int width, int height) {
    window_ = open(engine_, width, height);
    vm_ = window_ ? window_->findChild<PracticePageModel*>() : nullptr;
    if (vm_ && !waitUntil([&] { return vm_->status() == QLatin1String("ready"); })) vm_ = nullptr;
    if (vm_) runEventsFor(600);
  }

  bool ready() const { return vm_ != nullptr; }
  QQuickWindow* window() const { return window_; }
  PracticePageModel* vm() const { return vm_; }
  QQuickItem* item(const QString& name) const { return findQuickItem(window_->contentItem(), name); }

  // A click in the middle of the item called `name`; false when it is not shown.
  bool click(const QString& name) {
    QQuickItem* target = item(name);
    if (!target || !target->isVisible()) {
      std::cerr << "no " << name.toStdString() << " to click\n";
      return false;
    }
    QTest::mouseClick(window_, Qt::LeftButton, {}, target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    runEventsFor(150);
    return true;
  }

  bool openSheet() {
    if (!click(QStringLiteral("draftPaperButton"))) return false;
    return waitUntil([&] { return vm_->showDraftPaper(); });
  }

  bool chooseColor(int index) {
    if (!click(QStringLiteral("colorChip"))) return false;
    runEventsFor(300);  // the menu opens
    const bool chosen = click(QStringLiteral("color-%1").arg(index));
    runEventsFor(300);
    return chosen;
  }

  // Presses at the first point, drags through the rest and releases at the
  // last; points are fractions of the board's width and height.
  bool drag(Tool tool, std::initializer_list<QPointF> points) {
    if (points.size() == 0 || !click(QStringLiteral("tool-%1").arg(static_cast<int>(tool)))) return false;
    QQuickItem* board = item(QStringLiteral("drawingBoard"));
    if (!board) return false;
    const auto at = [board](QPointF f) {
      return board->mapToScene(QPointF(f.x() * board->width(), f.y() * board->height())).toPoint();
    };
    const QPointF* first = points.begin();
    QTest::mousePress(window_, Qt::LeftButton, {}, at(*first));
    QPointF previous = *first;
    for (const QPointF& p : points) {
      // Steps of a few pixels, as a hand moves.
      for (int i = 1; i <= 12; ++i) QTest::mouseMove(window_, at(previous + (p - previous) * (i / 12.0)));
      previous = p;
    }
    QTest::mouseRelease(window_, Qt::LeftButton, {}, at(previous));
    runEventsFor(100);
    return true;
  }

  // One use of every tool and every colour, over the question.
  bool drawEverything() {
    DrawingBoardController* board = vm_->draftPaper()->board();
    bool ok = true;
    ok &= drag(DrawingBoardController::Pen, {{0.04, 0.20}, {0.08, 0.12}, {0.12, 0.22}, {0.16, 0.12}, {0.20, 0.22}});
    ok &= chooseColor(1);
    board->setStrokeWidth(10);
    ok &= drag(DrawingBoardController::Brush, {{0.05, 0.45}, {0.12, 0.40}, {0.20, 0.50}, {0.30, 0.42}});
    ok &= chooseColor(2);
    board->setStrokeWidth(3);
    ok &= drag(DrawingBoardController::StraightLine, {{0.35, 0.15}, {0.60, 0.30}});
    ok &= chooseColor(3);
    ok &= drag(DrawingBoardController::Rectangle, {{0.38, 0.45}, {0.58, 0.80}});
    ok &= chooseColor(4);
    ok &= drag(DrawingBoardController::Circle, {{0.78, 0.50}, {0.86, 0.70}});
    ok &= chooseColor(5);
    ok &= drag(DrawingBoardController::Pen, {{0.05, 0.70}, {0.10, 0.80}, {0.18, 0.72}, {0.25, 0.85}});
    board->setStrokeWidth(14);
    ok &= drag(DrawingBoardController::Eraser, {{0.12, 0.05}, {0.12, 0.95}});
    board->setStrokeWidth(3);
    ok &= click(QStringLiteral("tool-%1").arg(static_cast<int>(DrawingBoardController::Pen)));  // back to the pen
    return ok && board->shapes().size() == 7;
  }

  bool shot(const QString& file) {
    // The pointer rests on the sheet, away from buttons and their tips.
    if (QQuickItem* board = item(QStringLiteral("drawingBoard"))) {
      QTest::mouseMove(window_, board->mapToScene(QPointF(board->width() * 0.7, board->height() * 0.9)).toPoint());
    }
    runEventsFor(600);
    return saveWindowShot(window_, file);
  }

  // The same shot in the default and the night theme.
  bool shotInBothThemes(const QString& base) {
    bool ok = shot(base + QStringLiteral(".png"));
    AppTheme::instance().setData(createAppTheme(kNightThemeName));
    ok &= shot(base + QStringLiteral("_dark.png"));
    AppTheme::instance().setData(createAppTheme(kDefaultThemeName));
    return ok;
  }

 private:
  QQmlApplicationEngine engine_;
  QQuickWindow* window_ = nullptr;
  PracticePageModel* vm_ = nullptr;
};

}  // namespace

bool shootDraftPaper(const PracticeScreenOpener& openScreen, const QString& outDir) {
  bool ok = true;
  const QString base = outDir + QStringLiteral("/draft_paper");
  {
    Screen screen(openScreen, 900, 600);
    if (!screen.ready() || !screen.openSheet()) return false;
    screen.vm()->draftPaper()->board()->clear();
    ok &= screen.drawEverything();
    ok &= screen.shotInBothThemes(base + QStringLiteral("_900x600"));

    // The six colours, the current one checked.
    ok &= screen.click(QStringLiteral("colorChip"));
    runEventsFor(300);
    ok &= saveWindowShot(screen.window(), base + QStringLiteral("_colors.png"));
    QTest::keyClick(screen.window(), Qt::Key_Escape);
    runEventsFor(300);

    // Zoomed in twice and turned a quarter, from the board's own row.
    ok &= screen.click(QStringLiteral("zoomInButton")) && screen.click(QStringLiteral("zoomInButton")) &&
          screen.click(QStringLiteral("rotateButton"));
    ok &= screen.shot(base + QStringLiteral("_zoomed_turned.png"));
    ok &= screen.click(QStringLiteral("resetViewButton"));

    // Tab from the colour chip's row reaches the board, which shows the ring.
    if (QQuickItem* board = screen.item(QStringLiteral("drawingBoard"))) {
      board->forceActiveFocus(Qt::TabFocusReason);
      ok &= screen.shot(base + QStringLiteral("_keyboard_focus.png"));
    }
    // 保存 stores the drawing and closes the sheet.
    ok &= screen.click(QStringLiteral("draftSaveButton"));
    ok &= waitUntil([&] { return !screen.vm()->showDraftPaper(); });
  }
  {
    // The next screen shows the same question's stored drawing.
    Screen screen(openScreen, 1920, 1080);
    if (!screen.ready() || !screen.openSheet()) return false;
    ok &= screen.shotInBothThemes(base + QStringLiteral("_1920x1080"));
    ok &= screen.click(QStringLiteral("draftCloseButton"));

    // A stored drawing that cannot be read: a blank sheet and a notice.
    PracticePageModel* vm = screen.vm();
    test::waitFor(vm->notifier()->saveDraft(QStringLiteral("[{\"type\":\"Eraser\",\"path\":{\"fillType\":0,\"steps\":[{\"type\":\"spiralTo\"}]}}]"), 1));
    vm->goToQuestion(1, false);
    runEventsFor(600);
    if (!screen.openSheet()) return false;
    ok &= screen.shotInBothThemes(base + QStringLiteral("_unreadable"));
    ok &= screen.click(QStringLiteral("draftCloseButton"));
    vm->goToQuestion(0, false);
    runEventsFor(400);
  }
  return ok;
}

}  // namespace pellbrook::test
