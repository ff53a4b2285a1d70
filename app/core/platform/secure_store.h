#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

namespace pellbrook {

// The platform's secure key-value store (text keys and values). A failure of
// the platform store is thrown as PlatformError.
class SecureStore {
 public:
  virtual ~SecureStore() = default;
  virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
  virtual QCoro::Task<> write(QString key, QString value) = 0;
  virtual QCoro::Task<> remove(QString key) = 0;
  virtual QCoro::Task<bool> contains(QString key) = 0;
};

// The OS credential store (Secret Service, Windows Credential Manager, Keychain)
// through QtKeychain, under one service name.
class KeychainSecureStore final : public SecureStore {
 public:
  explicit KeychainSecureStore(QString service = QStringLiteral("pellbrook"));
  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> remove(QString key) override;
  QCoro::Task<bool> contains(QString key) override;

 private:
  QString service_;
};

// Values kept in this process only: tests, and the session's store when no
// keyring can be reached.
class MemorySecureStore final : public SecureStore {
 public:
  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> remove(QString key) override;
  QCoro::Task<bool> contains(QString key) override;

  const QHash<QString, QString>& values() const { return values_; }

 private:
  QHash<QString, QString> values_;
};

// A store whose every access fails as an unreachable keyring does.
class FailingSecureStore final : public SecureStore {
 public:
  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> remove(QString key) override;
  QCoro::Task<bool> contains(QString key) override;
  int accessCount() const { return accesses_; }

 private:
  int accesses_ = 0;
};

}  // namespace pellbrook
