/*
 * Works out the remaining seconds on each tick from the start time and the app clock instead of
 * subtracting one per tick. An invalid start time marks that no run is active.
 */
#include "ui/pages/auth/sms_countdown.h"

#include <algorithm>

#include "core/async/clock.h"

namespace pellbrook {

SmsCountdown::SmsCountdown(QObject* parent) : QObject(parent) {
  ticker_.setInterval(1000);
  connect(&ticker_, &QTimer::timeout, this, &SmsCountdown::tick);
}

void SmsCountdown::start() {
  ticker_.stop();
  startedAt_ = AppClock::get().now();
  setSeconds(kDurationSeconds);
  ticker_.start();
}

void SmsCountdown::cancel() {
  ticker_.stop();
  startedAt_ = {};
  setSeconds(0);
}

void SmsCountdown::tick() {
  // A tick called directly after a cancel finds no start time and leaves the shown value alone.
  if (!startedAt_.isValid()) {
    ticker_.stop();
    return;
  }
  // Whole seconds since the start; a clock set backwards never adds time.
  const qint64 elapsed = std::max<qint64>(0, startedAt_.msecsTo(AppClock::get().now()) / 1000);
  // For example, 12.7 s after the start gives 12 elapsed and 48 left; 75 s gives -15, held at 0,
  // which ends the run.
  const int left = static_cast<int>(std::max<qint64>(0, kDurationSeconds - elapsed));
  setSeconds(left);
  if (left == 0) {
    ticker_.stop();
    startedAt_ = {};
  }
}

QString SmsCountdown::sendButtonText(int seconds) {
  if (seconds <= 0) return QStringLiteral("发送验证码");
  return QString::number(seconds) + QStringLiteral("秒");
}

void SmsCountdown::setSeconds(int seconds) {
  if (seconds == seconds_) return;
  seconds_ = seconds;
  emit changed();
}

}  // namespace pellbrook
