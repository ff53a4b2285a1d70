#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/auth/external_auth.h"
#include "core/platform/method_channel.h"

namespace pellbrook {

// Which phone maker's sign-in component the installed package carries.
enum class AndroidVendorFlavor { universal, huawei, honor, xiaomi, oppo, vivo };

// The flavor named by the text trimmed and lower-cased; `universal` otherwise.
AndroidVendorFlavor parseAndroidVendorFlavor(const std::optional<QString>& text);

// What the native phone-maker component reports of itself.
struct NativeVendorAuthState {
  AndroidVendorFlavor flavor = AndroidVendorFlavor::universal;
  bool sdkIncluded = false;
  bool configured = false;
  bool available = false;

  // None for `universal`, else the provider of the same name.
  std::optional<ExternalAuthProvider> provider() const;
  // Each flag is true only when the map holds the bool true.
  static NativeVendorAuthState fromMap(const QVariantMap& map);

  friend bool operator==(const NativeVendorAuthState&, const NativeVendorAuthState&) = default;
};

struct AndroidDeviceBrand {
  QString manufacturer;
  QString brand;
};

// Tells the phone maker from the device's manufacturer and brand.
class AndroidVendorDetector {
 public:
  using Reader = std::function<QCoro::Task<AndroidDeviceBrand>()>;

  explicit AndroidVendorDetector(Reader reader) : reader_(std::move(reader)) {}

  QCoro::Task<std::optional<ExternalAuthProvider>> detect();
  static std::optional<ExternalAuthProvider> classify(const QString& manufacturer, const QString& brand);

 private:
  Reader reader_;
};

inline const QString kVendorAuthChannel = QStringLiteral("pellbrook/vendor_auth");

// Signs in through the native phone-maker component on `pellbrook/vendor_auth`.
class NativeVendorLoginAdapter : public ExternalLoginAdapter {
 public:
  explicit NativeVendorLoginAdapter(std::shared_ptr<MethodChannel> channel) : channel_(std::move(channel)) {}

  // Asks the component for its state and remembers it.
  QCoro::Task<NativeVendorAuthState> loadState();
  QCoro::Task<bool> isAvailable() override;
  QCoro::Task<ExternalAuthCredential> authorize() override;
  // The provider of the remembered state.
  ExternalAuthProvider provider() const;

 private:
  QCoro::Task<NativeVendorAuthState> rememberedOrLoaded();

  std::shared_ptr<MethodChannel> channel_;
  std::optional<NativeVendorAuthState> state_;
};

struct VendorLoginAvailability {
  ExternalAuthProvider provider;
  std::shared_ptr<NativeVendorLoginAdapter> adapter;
};

// Offers a vendor sign-in only when the package carries that maker's
// component, the device is that maker's and the server has enabled it.
class VendorLoginCapabilityResolver {
 public:
  using CapabilitiesReader = std::function<QCoro::Task<ExternalAuthCapabilities>()>;

  VendorLoginCapabilityResolver(std::shared_ptr<AndroidVendorDetector> detector,
                                std::shared_ptr<NativeVendorLoginAdapter> adapter, CapabilitiesReader capabilities)
      : detector_(std::move(detector)), adapter_(std::move(adapter)), capabilities_(std::move(capabilities)) {}

  QCoro::Task<std::optional<VendorLoginAvailability>> resolve();

 private:
  std::shared_ptr<AndroidVendorDetector> detector_;
  std::shared_ptr<NativeVendorLoginAdapter> adapter_;
  CapabilitiesReader capabilities_;
};

}  // namespace pellbrook
