#pragma once

#include <QString>

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/platform/preferences_store.h"
#include "core/state/provider.h"

namespace pellbrook {

// The preferences the app shell owns: the privacy flag and the theme name.
class StorageService {
 public:
  static inline const QString kPrivacyAgreementAcceptedKey = QStringLiteral("privacy_agreement_accepted");
  static inline const QString kThemeModeKey = QStringLiteral("theme_mode");

  explicit StorageService(std::shared_ptr<PreferencesStore> preferences)
      : preferences_(std::move(preferences)) {}

  // False when missing or unreadable.
  bool getPrivacyAgreementAccepted() const;
  QCoro::Task<> savePrivacyAgreementAccepted(bool accepted);
  // None when missing or unreadable.
  std::optional<QString> getThemeMode() const;
  QCoro::Task<> saveThemeMode(const QString& name);

 private:
  std::shared_ptr<PreferencesStore> preferences_;
};

extern const state::Provider<std::shared_ptr<StorageService>> storageServiceProvider;

}  // namespace pellbrook
