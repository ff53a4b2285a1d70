#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QPointer>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

namespace pellbrook {

// One GET of the update client, read step by step: first the answer's head,
// then the body piece by piece, so that a large installer is never held whole.
// Aborts the request when destroyed before the end.
class UpdateHttpReply {
 public:
  explicit UpdateHttpReply(QNetworkReply* reply);
  ~UpdateHttpReply();
  UpdateHttpReply(const UpdateHttpReply&) = delete;
  UpdateHttpReply& operator=(const UpdateHttpReply&) = delete;

  // Waits for the status line and headers; throws when none came (network
  // error, time-out, aborted request).
  QCoro::Task<> waitForHead();
  int status() const;
  // Empty when the header is absent.
  QByteArray header(const QByteArray& name) const;
  // -1 when the answer states no length.
  qint64 contentLength() const;

  // The next piece of the body, none at its end; throws when reading fails.
  QCoro::Task<std::optional<QByteArray>> nextPiece();
  // Reads the body to its end and drops it.
  QCoro::Task<> discardBody();

 private:
  struct Waiter {
    std::coroutine_handle<> handle;
  };
  struct Wake {
    std::shared_ptr<Waiter> waiter;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { waiter->handle = h; }
    void await_resume() const noexcept {}
  };
  void wake();
  void throwIfFailed() const;
  bool headKnown() const;

  QPointer<QNetworkReply> reply_;
  std::vector<QMetaObject::Connection> connections_;
  std::shared_ptr<Waiter> waiter_ = std::make_shared<Waiter>();
  bool finished_ = false;
};

}  // namespace pellbrook
