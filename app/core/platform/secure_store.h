#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

namespace pellbrook {

// A key-value store for secrets (tokens, the remembered login password). The
// real store sits on the OS credential store; without one, values live in
// memory for this process only and are never written in the clear.
class SecureStore {
 public:
  virtual ~SecureStore() = default;
  virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
  virtual QCoro::Task<> write(QString key, QString value) = 0;
  virtual QCoro::Task<> remove(QString key) = 0;
};

// Secrets for the life of the process only.
class InMemorySecureStore final : public SecureStore {
 public:
  QCoro::Task<std::optional<QString>> read(QString key) override {
    const auto it = values_.constFind(key);
    co_return it == values_.constEnd() ? std::nullopt : std::optional<QString>(*it);
  }
  QCoro::Task<> write(QString key, QString value) override {
    values_.insert(key, value);
    co_return;
  }
  QCoro::Task<> remove(QString key) override {
    values_.remove(key);
    co_return;
  }

 private:
  QHash<QString, QString> values_;
};

}  // namespace pellbrook
