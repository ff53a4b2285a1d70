#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

namespace pellbrook {

// A repeating timer behind a seam, so that tests fire its ticks themselves
// instead of waiting for them.
class Ticker : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // Starting a running ticker or stopping a stopped one does nothing.
  virtual void start() = 0;
  virtual void stop() = 0;
  virtual bool running() const = 0;

 signals:
  void tick();
};

// Ticks on the thread's event loop, every `interval`.
class TimerTicker final : public Ticker {
  Q_OBJECT
 public:
  explicit TimerTicker(std::chrono::milliseconds interval) {
    timer_.setInterval(interval);
    connect(&timer_, &QTimer::timeout, this, &Ticker::tick);
  }
  void start() override {
    if (!timer_.isActive()) timer_.start();
  }
  void stop() override { timer_.stop(); }
  bool running() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

}  // namespace pellbrook
