#pragma once

#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QTimer>

namespace pellbrook {

// The mm:ss clock of the practice app bar: now minus the start time, redrawn
// every second. It keeps no count of its own, so a new start time shows at the
// next tick.
class PracticeElapsedClock : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QDateTime startTime READ startTime WRITE setStartTime NOTIFY startTimeChanged)
  Q_PROPERTY(QString text READ text NOTIFY textChanged)

 public:
  explicit PracticeElapsedClock(QObject* parent = nullptr);

  QDateTime startTime() const { return startTime_; }
  void setStartTime(const QDateTime& startTime);
  QString text() const { return text_; }

  // Whole minutes and seconds, each at least two digits; no hour field, and
  // a negative span shows as 00:00.
  static QString format(const QDateTime& startTime, const QDateTime& now);

 signals:
  void startTimeChanged();
  void textChanged();

 private:
  void redraw();

  QDateTime startTime_;
  QString text_;
  QTimer ticker_;
};

}  // namespace pellbrook
