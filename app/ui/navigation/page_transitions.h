#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace pellbrook {

// The app's page transition: a slide from 2.5 % of the width with a fade from
// 0.96 to 1, ease-out cubic, over a page route's usual 300 ms. Reduced motion
// (PELLBROOK_REDUCED_MOTION=1, or set by a test) shows pages at once.
class PageTransitions : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(int duration READ duration CONSTANT)
  Q_PROPERTY(double slideFraction READ slideFraction CONSTANT)
  Q_PROPERTY(double startOpacity READ startOpacity CONSTANT)
  Q_PROPERTY(bool reducedMotion READ reducedMotion NOTIFY reducedMotionChanged)
 public:
  static constexpr int kDurationMs = 300;
  int duration() const { return kDurationMs; }
  double slideFraction() const { return 0.025; }
  double startOpacity() const { return 0.96; }
  bool reducedMotion() const { return reducedMotion_; }
  void setReducedMotion(bool reduced);

  // The one instance QML sees.
  static PageTransitions* create(QQmlEngine*, QJSEngine*);
  static PageTransitions& instance();

 signals:
  void reducedMotionChanged();

 private:
  // One instance (instance()); QML gets it through create().
  PageTransitions();
  bool reducedMotion_ = false;
};

}  // namespace pellbrook
