/*
 * Turns a start time into the text of a running clock. Construction, a new start time and the
 * one-second timer all lead to redraw(), which signals only when the text differs.
 */
#include "ui/pages/practice/practice_elapsed_time.h"

#include "core/async/clock.h"

namespace pellbrook {

PracticeElapsedClock::PracticeElapsedClock(QObject* parent) : QObject(parent) {
  ticker_.setInterval(1000);
  connect(&ticker_, &QTimer::timeout, this, &PracticeElapsedClock::redraw);
  ticker_.start();
  redraw();
}

void PracticeElapsedClock::setStartTime(const QDateTime& startTime) {
  if (startTime == startTime_) return;
  startTime_ = startTime;
  emit startTimeChanged();
  redraw();
}

QString PracticeElapsedClock::format(const QDateTime& startTime, const QDateTime& now) {
  // 3725 seconds give 62:05. An invalid start time counts as zero seconds, so the clock reads
  // 00:00 until one is set.
  const qint64 seconds = startTime.isValid() ? std::max<qint64>(0, startTime.msecsTo(now) / 1000) : 0;
  return QStringLiteral("%1:%2")
      .arg(seconds / 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void PracticeElapsedClock::redraw() {
  const QString text = format(startTime_, AppClock::get().now());
  if (text == text_) return;
  text_ = text;
  emit textChanged();
}

}  // namespace pellbrook
