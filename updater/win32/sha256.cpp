/*
 * SHA-256 on top of bcrypt.dll, whose functions are looked up at run time through systemFunction.
 * Sha256Hash::create opens a provider and a hash object and hands both to a BCryptSha256; update
 * then feeds it data and finish writes the digest. All hashes share one function table, filled on
 * first use.
 */
#include <windows.h>
#include <bcrypt.h>

#include "platform.h"
#include "system_library.h"

namespace pellbrook::updater::platform {
namespace {

struct BCryptFunctions {
  decltype(::BCryptOpenAlgorithmProvider)* openProvider =
      systemFunction<decltype(::BCryptOpenAlgorithmProvider)>(L"bcrypt.dll", "BCryptOpenAlgorithmProvider");
  decltype(::BCryptCloseAlgorithmProvider)* closeProvider =
      systemFunction<decltype(::BCryptCloseAlgorithmProvider)>(L"bcrypt.dll", "BCryptCloseAlgorithmProvider");
  decltype(::BCryptCreateHash)* createHash =
      systemFunction<decltype(::BCryptCreateHash)>(L"bcrypt.dll", "BCryptCreateHash");
  decltype(::BCryptHashData)* hashData = systemFunction<decltype(::BCryptHashData)>(L"bcrypt.dll", "BCryptHashData");
  decltype(::BCryptFinishHash)* finishHash =
      systemFunction<decltype(::BCryptFinishHash)>(L"bcrypt.dll", "BCryptFinishHash");
  decltype(::BCryptDestroyHash)* destroyHash =
      systemFunction<decltype(::BCryptDestroyHash)>(L"bcrypt.dll", "BCryptDestroyHash");

  // create checks this before making a hash, so the methods of BCryptSha256 call the pointers
  // without testing them.
  bool complete() const {
    return openProvider && closeProvider && createHash && hashData && finishHash && destroyHash;
  }
};

const BCryptFunctions& bcrypt() {
  static const BCryptFunctions functions;
  return functions;
}

class BCryptSha256 final : public Sha256Hash {
 public:
  BCryptSha256(BCRYPT_ALG_HANDLE algorithm, BCRYPT_HASH_HANDLE hash) : algorithm_(algorithm), hash_(hash) {}
  ~BCryptSha256() override {
    // The hash goes first, since it was created from the provider.
    bcrypt().destroyHash(hash_);
    bcrypt().closeProvider(algorithm_, 0);
  }
  BCryptSha256(const BCryptSha256&) = delete;
  BCryptSha256& operator=(const BCryptSha256&) = delete;

  bool update(const unsigned char* data, std::size_t size) override {
    // The cast only satisfies the signature; BCryptHashData does not write to its input.
    return BCRYPT_SUCCESS(bcrypt().hashData(hash_, const_cast<PUCHAR>(data), static_cast<ULONG>(size), 0));
  }

  bool finish(Digest& digest) override {
    // The size passed must be exactly the hash length, 32 bytes, or the call fails. The hash
    // object takes no more data afterwards.
    return BCRYPT_SUCCESS(bcrypt().finishHash(hash_, digest.data(), static_cast<ULONG>(digest.size()), 0));
  }

 private:
  BCRYPT_ALG_HANDLE algorithm_;
  BCRYPT_HASH_HANDLE hash_;
};

}  // namespace

std::unique_ptr<Sha256Hash> Sha256Hash::create() {
  if (!bcrypt().complete()) return nullptr;
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (!BCRYPT_SUCCESS(bcrypt().openProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) return nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (!BCRYPT_SUCCESS(bcrypt().createHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0))) {
    // No BCryptSha256 owns the provider yet, so it is closed by hand.
    bcrypt().closeProvider(algorithm, 0);
    return nullptr;
  }
  return std::make_unique<BCryptSha256>(algorithm, hash);
}

}  // namespace pellbrook::updater::platform
