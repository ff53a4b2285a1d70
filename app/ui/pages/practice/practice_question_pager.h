#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QQuickWindow>

#include <optional>

#include "core/platform/frame_scheduler.h"

namespace pellbrook {

class PracticeQuestionPagerState;

// The practice screen's handle on its question pager: it asks the pager to
// move, and reads whether the pager is still moving. Owned by the screen; the
// pager never creates or disposes it.
class PracticePageController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool scrolling READ scrolling WRITE setScrolling NOTIFY scrollingChanged)

 public:
  explicit PracticePageController(QObject* parent = nullptr) : QObject(parent) {}

  Q_INVOKABLE void animateToPage(int index) { emit animateRequested(index); }
  Q_INVOKABLE void jumpToPage(int index) { emit jumpRequested(index); }

  bool scrolling() const { return scrolling_; }
  // Set by the pager's view.
  void setScrolling(bool scrolling);

  // A pager shows the pages (it attaches itself when given the controller).
  bool attached() const { return pager_ != nullptr; }
  // The page that pager shows or is moving to; -1 without one.
  int page() const;
  void attach(PracticeQuestionPagerState* pager);
  void detach(PracticeQuestionPagerState* pager);

 signals:
  void animateRequested(int index);
  void jumpRequested(int index);
  void scrollingChanged();

 private:
  bool scrolling_ = false;
  QPointer<PracticeQuestionPagerState> pager_;
};

// What PracticeQuestionPager.qml does beyond layout: the visible page (which
// decides the pages kept alive and the one taking input), one report per
// settled page, and the arrow keys.
class PracticeQuestionPagerState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(pellbrook::PracticePageController* controller READ controller WRITE setController NOTIFY
                 controllerChanged)
  Q_PROPERTY(int itemCount READ itemCount WRITE setItemCount NOTIFY itemCountChanged)
  Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
  Q_PROPERTY(bool interactionLocked READ interactionLocked WRITE setInteractionLocked NOTIFY
                 interactionLockedChanged)
  Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)
  Q_PROPERTY(int visibleIndex READ visibleIndex NOTIFY visibleIndexChanged)

 public:
  explicit PracticeQuestionPagerState(QObject* parent = nullptr);
  ~PracticeQuestionPagerState() override;

  PracticePageController* controller() const { return controller_; }
  void setController(PracticePageController* controller);
  int itemCount() const { return itemCount_; }
  void setItemCount(int count);
  int currentIndex() const { return currentIndex_; }
  void setCurrentIndex(int index);
  bool interactionLocked() const { return interactionLocked_; }
  void setInteractionLocked(bool locked);
  QQuickWindow* window() const { return window_; }
  void setWindow(QQuickWindow* window);
  int visibleIndex() const { return visibleIndex_; }
  std::optional<int> pendingPage() const { return pendingPage_; }

  // 0 without pages, else the index clamped to the pages.
  Q_INVOKABLE int boundedIndex(int index) const;

  // The view shows a new page (during a drag or an animation).
  Q_INVOKABLE void visiblePageChanged(int index);
  // The view's own scroll came to rest.
  Q_INVOKABLE void scrollEnded();
  // A key press or auto-repeat; true when it paged. `editingText`: the focus
  // is in a text field.
  Q_INVOKABLE bool handleKey(int key, bool editingText);
  // The focus item is a text-editing field or lies inside one.
  Q_INVOKABLE static bool isEditingText(QQuickItem* focusItem);

  // QML sets the arguments in any order: the visible page starts from them
  // once all are set.
  void classBegin() override { complete_ = false; }
  void componentComplete() override;

  // "After the next frame" (tests drive it by hand); default: the window's frame.
  void setFrameScheduler(FrameScheduler scheduler) { frames_ = std::move(scheduler); }

 signals:
  void controllerChanged();
  void itemCountChanged();
  void currentIndexChanged();
  void interactionLockedChanged();
  void windowChanged();
  void visibleIndexChanged();
  // The settled page, never one the owner already shows.
  void pageSettled(int index);
  // The page an arrow key asks for.
  void navigateRequested(int index);

 private:
  void setVisibleIndex(int index);
  void scheduleSettledFlush();
  void flushPendingPageChange();

  QPointer<PracticePageController> controller_;
  QPointer<QQuickWindow> window_;
  int itemCount_ = 0;
  int currentIndex_ = 0;
  bool interactionLocked_ = false;
  int visibleIndex_ = 0;
  std::optional<int> pendingPage_;
  bool flushScheduled_ = false;
  bool complete_ = true;
  FrameScheduler frames_;
};

}  // namespace pellbrook
