#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

namespace pellbrook {

// Where rules depend on the day or time, they read this clock, so tests can
// move time without waiting.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual QDateTime now() const = 0;
  qint64 nowMs() const { return now().toMSecsSinceEpoch(); }
};

class SystemClock final : public Clock {
 public:
  QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class FakeClock final : public Clock {
 public:
  explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(8, 0)))
      : now_(std::move(start)) {}
  QDateTime now() const override { return now_; }
  void set(QDateTime t) { now_ = std::move(t); }
  void advanceMs(qint64 ms) { now_ = now_.addMSecs(ms); }
  void advanceSeconds(qint64 s) { now_ = now_.addSecs(s); }

 private:
  QDateTime now_;
};

// The process-wide clock; tests swap it with setForTesting and restore it with
// setForTesting(nullptr).
class AppClock {
 public:
  static const Clock& get();
  static void setForTesting(std::shared_ptr<Clock> clock);
};

// Asia/Shanghai, the zone the server counts days in: China has kept UTC+8
// without summer time since 1991, so a fixed offset is exact and needs no
// zone data.
inline constexpr int kShanghaiUtcOffsetSeconds = 8 * 3600;
// The calendar day ("yyyy-MM-dd") at the given moment in Asia/Shanghai,
// whatever the machine's own zone.
QString shanghaiDayKey(const QDateTime& moment);

}  // namespace pellbrook
