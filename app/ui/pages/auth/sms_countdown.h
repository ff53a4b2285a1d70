#pragma once

#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QTimer>

namespace pellbrook {

// The 60 s wait after an SMS code request, counted on the app clock so a late
// or missed tick never stretches it. One per page; `start` replaces an earlier
// run and the timer dies with the object.
class SmsCountdown : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int seconds READ seconds NOTIFY changed)
  Q_PROPERTY(bool running READ running NOTIFY changed)

 public:
  static constexpr int kDurationSeconds = 60;

  explicit SmsCountdown(QObject* parent = nullptr);

  int seconds() const { return seconds_; }
  bool running() const { return seconds_ > 0; }

  // Shows 60 at once and counts down one a second from now.
  Q_INVOKABLE void start();
  // Back to 0 at once, so a failed request frees the code button.
  Q_INVOKABLE void cancel();

  // The timer calls this every second; tests call it after moving the clock.
  void tick();

  // The button text of the register and reset pages: "发送验证码" or "59秒".
  static QString sendButtonText(int seconds);

 signals:
  void changed();

 private:
  void setSeconds(int seconds);

  QTimer ticker_;
  QDateTime startedAt_;
  int seconds_ = 0;
};

}  // namespace pellbrook
