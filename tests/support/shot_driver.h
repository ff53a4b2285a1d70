#pragma once
// Using a window as people do, for the screenshot programs that drive a page
// (mouse clicks, keys, an input method's text) and shoot it in both themes
// and two sizes.

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QPoint>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTest>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "support/shot_tools.h"
#include "ui/theme/app_theme.h"

namespace pellbrook::test {

// A step of a driven run that did not do what it should; the program stops
// and says which.
struct ShotFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline void require(bool ok, const std::string& what) {
  if (!ok) throw ShotFailure(what);
}

class ShotDriver {
 public:
  ShotDriver(QQuickWindow* window, QString outDir) : window_(window), outDir_(std::move(outDir)) {}

  QQuickWindow* window() const { return window_; }

  // Scrolls the page so that `target` is in view (its top a little below the top edge).
  void reveal(QQuickItem* target) {
    // The outermost scroller below the pager (a field scrolls inside it too).
    QQuickItem* flick = nullptr;
    for (QQuickItem* up = target->parentItem(); up && !up->inherits("QQuickListView"); up = up->parentItem()) {
      if (up->inherits("QQuickFlickable")) flick = up;
    }
    if (!flick) return;  // outside the page: the bars and popups stay in view
    auto* content = flick->property("contentItem").value<QQuickItem*>();
    const double y = target->mapToItem(content, QPointF(0, 0)).y() - 16;
    const double most = std::max(0.0, flick->property("contentHeight").toDouble() - flick->height());
    flick->setProperty("contentY", std::clamp(y, 0.0, most));
    runEventsFor(300);
  }

  void click(QQuickItem* target) {
    reveal(target);
    const QPoint at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, at);
    runEventsFor(250);
  }

  void key(Qt::Key key) {
    QTest::keyClick(window_, key);
    runEventsFor(250);
  }

  // What an input method sends: text being composed, then committed.
  void compose(const QString& preedit) {
    QInputMethodEvent event(preedit, {});
    QCoreApplication::sendEvent(window_, &event);
    runEventsFor(200);
  }
  void commit(const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(window_, &event);
    runEventsFor(200);
  }

  // The same view at both sizes and in both themes; `base` names the files
  // (base_900x600.png, base_900x600_night.png, ...); `arrange` runs after each resize.
  bool shootAll(const QString& base, const std::function<void()>& arrange = {}) {
    bool ok = true;
    for (const auto& [w, h] : {std::pair{900, 600}, std::pair{1920, 1080}}) {
      for (bool night : {false, true}) {
        setNight(night);
        window_->resize(w, h);
        runEventsFor(500);
        if (arrange) arrange();
        ok &= shoot(QStringLiteral("%1_%2x%3%4").arg(base).arg(w).arg(h).arg(night ? QStringLiteral("_night") : QString()));
      }
    }
    setNight(false);
    window_->resize(900, 600);
    runEventsFor(400);
    return ok;
  }

  // The window as it is, in both themes (a dialog or sheet that a resize would disturb).
  bool shootThemes(const QString& base) {
    bool ok = true;
    for (bool night : {false, true}) {
      setNight(night);
      runEventsFor(400);
      ok &= shoot(QStringLiteral("%1_%2x%3%4")
                      .arg(base)
                      .arg(window_->width())
                      .arg(window_->height())
                      .arg(night ? QStringLiteral("_night") : QString()));
    }
    setNight(false);
    return ok;
  }

  bool shoot(const QString& name) { return saveWindowShot(window_, outDir_ + QLatin1Char('/') + name + ".png"); }

 private:
  static void setNight(bool night) {
    AppTheme::instance().setData(createAppTheme(night ? kNightThemeName : kDefaultThemeName));
  }

  QQuickWindow* window_;
  QString outDir_;
};

}  // namespace pellbrook::test
