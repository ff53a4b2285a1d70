#include <windows.h>
#include <bcrypt.h>

#include "platform.h"

namespace pellbrook::updater::platform {
namespace {

class BCryptSha256 final : public Sha256Hash {
 public:
  BCryptSha256(BCRYPT_ALG_HANDLE algorithm, BCRYPT_HASH_HANDLE hash) : algorithm_(algorithm), hash_(hash) {}
  ~BCryptSha256() override {
    ::BCryptDestroyHash(hash_);
    ::BCryptCloseAlgorithmProvider(algorithm_, 0);
  }
  BCryptSha256(const BCryptSha256&) = delete;
  BCryptSha256& operator=(const BCryptSha256&) = delete;

  bool update(const unsigned char* data, std::size_t size) override {
    return BCRYPT_SUCCESS(::BCryptHashData(hash_, const_cast<PUCHAR>(data), static_cast<ULONG>(size), 0));
  }

  bool finish(Digest& digest) override {
    return BCRYPT_SUCCESS(::BCryptFinishHash(hash_, digest.data(), static_cast<ULONG>(digest.size()), 0));
  }

 private:
  BCRYPT_ALG_HANDLE algorithm_;
  BCRYPT_HASH_HANDLE hash_;
};

}  // namespace

std::unique_ptr<Sha256Hash> Sha256Hash::create() {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) return nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (!BCRYPT_SUCCESS(::BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0))) {
    ::BCryptCloseAlgorithmProvider(algorithm, 0);
    return nullptr;
  }
  return std::make_unique<BCryptSha256>(algorithm, hash);
}

}  // namespace pellbrook::updater::platform
