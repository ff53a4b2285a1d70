/*
 * Streams a file through the platform's SHA-256 and returns the digest as hexadecimal text.
 * Opening, reading and hashing failures share one message; failing to create the hash has its own.
 */
#include "file_hash.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform.h"

namespace pellbrook::updater {
namespace {

constexpr std::size_t kPieceSize = 65536;

std::string toLowerHex(const platform::Sha256Hash::Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(digest.size() * 2);
  for (const unsigned char byte : digest) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0xF]);
  }
  return text;
}

bool hashStream(std::ifstream& in, platform::Sha256Hash& hash) {
  std::vector<char> piece(kPieceSize);
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    // The last read usually comes up short and puts the stream in a failed state, yet its bytes
    // still count, so gcount decides how much is hashed.
    const auto count = static_cast<std::size_t>(in.gcount());
    if (!hash.update(reinterpret_cast<const unsigned char*>(piece.data()), count)) return false;
  }
  // Reaching the end also sets the fail bit, so bad() is what tells a real read error apart.
  return !in.bad();
}

}  // namespace

std::string computeFileSha256(const std::u16string& path) {
  const auto hash = platform::Sha256Hash::create();
  if (!hash) throw std::runtime_error("SHA256 initialization failed");

  // A folder opens as a stream on some systems but cannot be read; both fail here.
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  platform::Sha256Hash::Digest digest{};
  if (!in || !hashStream(in, *hash) || !hash->finish(digest)) {
    throw std::runtime_error("SHA256 verification failed");
  }
  return toLowerHex(digest);
}

}  // namespace pellbrook::updater
