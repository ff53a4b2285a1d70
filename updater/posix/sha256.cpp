/*
 * Computes SHA-256 digests with OpenSSL: create() returns a hash that is ready for data, update()
 * takes the blocks in order, and finish() ends the calculation and writes the digest.
 */
#include <openssl/evp.h>

#include "platform.h"

namespace pellbrook::updater::platform {
namespace {

// Owns the context and frees it; copying is deleted because two owners would free it twice.
class OpenSslSha256 final : public Sha256Hash {
 public:
  explicit OpenSslSha256(EVP_MD_CTX* context) : context_(context) {}
  ~OpenSslSha256() override { EVP_MD_CTX_free(context_); }
  OpenSslSha256(const OpenSslSha256&) = delete;
  OpenSslSha256& operator=(const OpenSslSha256&) = delete;

  bool update(const unsigned char* data, std::size_t size) override {
    return EVP_DigestUpdate(context_, data, size) == 1;
  }

  bool finish(Digest& digest) override {
    unsigned int length = 0;
    return EVP_DigestFinal_ex(context_, digest.data(), &length) == 1 && length == digest.size();
  }

 private:
  EVP_MD_CTX* context_;
};

}  // namespace

std::unique_ptr<Sha256Hash> Sha256Hash::create() {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  if (context == nullptr) return nullptr;
  if (EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
    // No object owns the context yet, so it is freed by hand.
    EVP_MD_CTX_free(context);
    return nullptr;
  }
  return std::make_unique<OpenSslSha256>(context);
}

}  // namespace pellbrook::updater::platform
