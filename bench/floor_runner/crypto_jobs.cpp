// The reply step, the cipher and installer verification beside what OpenSSL
// and one JSON parse cost on their own.
#include <QFile>

#include <openssl/evp.h>

#include "core/config/build_settings.h"
#include "core/json/json.h"
#include "data/api/api_reply.h"
#include "floor_runner.h"
#include "services/update/update_files.h"
#include "utils/secure_crypto.h"

using namespace pellbrook;

namespace floor_runner {
namespace {

// About 100 KB of JSON, shaped like a list reply.
Json hundredKilobyteBody() {
  // An entry dumps to about 61 bytes, twelve of them for the four Chinese characters, so 1600
  // entries make roughly 98 KB.
  Json list = Json::array();
  for (int i = 0; i < 1600; ++i) list.push_back({{"id", i}, {"title", "题目内容 question text"}, {"answer", "B"}});
  return Json{{"code", 0}, {"msg", "ok"}, {"data", {{"list", list}}}};
}

struct Reply {
  QByteArray body;        // {"encrypted": "<Base64>"} as the server sends it
  std::string envelope;   // the Base64 text alone
  size_t plainBytes = 0;
};

// Sealed on first use and then kept, so both sides of the reply row open the same envelope.
const Reply& reply() {
  static const Reply r = [] {
    Reply made;
    const Json body = hundredKilobyteBody();
    made.plainBytes = body.dump().size();
    made.envelope = *secureCrypto().encryptRequest(body);
    made.body = QByteArray::fromStdString(Json{{"encrypted", made.envelope}}.dump());
    return made;
  }();
  return r;
}

// The floor of the reply step: Base64, AES-256-GCM open and one parse, with
// OpenSSL and the JSON library called directly.
void bareOpen(const std::string& envelope) {
  // Four Base64 characters carry three bytes; EVP_DecodeBlock writes full triples, so the buffer
  // has to hold the padding's bytes too.
  std::string raw(envelope.size() / 4 * 3, '\0');
  const int decoded = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(raw.data()),
                                      reinterpret_cast<const unsigned char*>(envelope.data()), int(envelope.size()));
  if (decoded < 0) throw JobFailed("bad Base64");
  size_t size = size_t(decoded);
  // EVP_DecodeBlock counts padding as zero bytes. "TWE=" reports 3 and the first test brings it to
  // 2; "QQ==" reports 3 and both tests bring it to 1. Without this the tag would be looked for too
  // far along.
  if (envelope.size() >= 2 && envelope[envelope.size() - 1] == '=') --size;
  if (envelope.size() >= 2 && envelope[envelope.size() - 2] == '=') --size;
  const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
  constexpr int iv = 12;
  constexpr int tag = 16;
  // The IV comes first and the tag last, so 100 decoded bytes hold 72 of ciphertext. The envelope
  // comes from encryptRequest(), which adds those 28 bytes even to an empty text.
  const int cipherLength = int(size) - iv - tag;
  std::string plain(size_t(cipherLength), '\0');
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int length = 0;
  const QByteArray key(build::kTransportKey);
  // The order matters: the cipher is chosen first without a key, so that the IV length can be set
  // before the key and IV are given. The tag must be in place before the final call, which
  // compares it and fails on a mismatch. The chain stops at the first step that fails.
  bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, iv, nullptr) == 1 &&
            EVP_DecryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                               bytes) == 1 &&
            EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &length, bytes + iv,
                              cipherLength) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, tag, const_cast<unsigned char*>(bytes + iv + cipherLength)) == 1 &&
            EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + length, &length) == 1;
  // Freed before the check, so the exception does not leak the context.
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) throw JobFailed("the envelope did not open");
  const Json value = Json::parse(plain);
  if (!value.is_object()) throw JobFailed("not an object");
}

// Milliseconds per call of `work`, from enough calls to last about 200 ms.
double perCallMs(const Settings& settings, const std::function<void()>& work) {
  // A fixed count skips the calibration and gives the plain average over that many calls.
  if (settings.fixedCalls > 0) {
    return timeMs([&] {
      for (int i = 0; i < settings.fixedCalls; ++i) work();
    }) / settings.fixedCalls;
  }
  int calls = 1;
  for (;;) {
    const double ms = timeMs([&] {
      for (int i = 0; i < calls; ++i) work();
    });
    if (ms >= 200 || calls >= (1 << 20)) return ms / calls;
    // The next round aims at 220 ms, a little over the 200 needed: one call of 0.5 ms leads to 440
    // calls. The count at least doubles, so a round of 150 ms still makes progress, and a round
    // too short for the clock multiplies it by 16.
    calls *= ms > 0 ? std::max(2, int(220 / ms)) : 16;
  }
}

// The first caller writes the file and later ones reuse it, so both sides hash the same bytes. An
// existing file is taken as it is, whatever its size.
QString installerFile(const Settings& settings) {
  const QString path = settings.workFolder + QStringLiteral("/installer.exe");
  if (QFile::exists(path)) return path;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw JobFailed("cannot write the installer file");
  QByteArray block(1 << 20, Qt::Uninitialized);
  // The values start 7, 138, 13 (269 - 256); as 131 is odd, all 256 byte values occur before the
  // pattern repeats.
  for (int i = 0; i < block.size(); ++i) block[i] = char(i * 131 + 7);
  // Only whole 1 MiB blocks are written, so a size of 2.5 MiB ends up as 3 MiB.
  for (qint64 written = 0; written < settings.hashBytes; written += block.size()) file.write(block);
  return path;
}

// OpenSSL's own figure for 100 KB blocks: "AES-256-GCM <rate>k" in 1000s of bytes per second.
double opensslGcmMs() {
  const QByteArray out = runTool(QStringLiteral("openssl"), {QStringLiteral("speed"), QStringLiteral("-evp"),
                                                             QStringLiteral("aes-256-gcm"), QStringLiteral("-bytes"),
                                                             QStringLiteral("102400"), QStringLiteral("-seconds"),
                                                             QStringLiteral("1")});
  const QList<QByteArray> lines = out.trimmed().split('\n');
  const QByteArray last = lines.isEmpty() ? QByteArray() : lines.last().simplified();
  // The rate is the last column, and simplified() has already reduced the padding between columns
  // to single spaces.
  QByteArray rate = last.mid(last.lastIndexOf(' ') + 1);
  if (!rate.endsWith('k')) throw JobFailed("unexpected openssl speed output");
  rate.chop(1);
  const double bytesPerSecond = rate.toDouble() * 1000.0;
  if (bytesPerSecond <= 0) throw JobFailed("unexpected openssl speed figure");
  // A rate of "5000000.00k" is 5e9 bytes per second, so 102400 bytes take 0.02048 ms.
  return 102400.0 / bytesPerSecond * 1000.0;
}

}  // namespace

std::vector<Row> cryptoRows(const Settings& settings) {
  // Kept by the closures, which run after this function returns, so the settings must outlive the
  // rows.
  const Settings* s = &settings;
  std::vector<Row> rows;
  rows.push_back({QStringLiteral("reply"), QStringLiteral("the reply step for a 100 KB sealed reply"),
                  QStringLiteral("Base64 + AES-GCM open + one JSON parse"), QStringLiteral("ms"), 1.5,
                  [s] {
                    const QString path = QStringLiteral("/v1/questions");
                    return perCallMs(*s, [&] {
                      const Json value = ApiReply::decode(reply().body, path);
                      if (!value.is_object()) throw JobFailed("reply not decoded");
                    });
                  },
                  [s] { return perCallMs(*s, [] { bareOpen(reply().envelope); }); }, Cpus::One});
  rows.push_back({QStringLiteral("verify"),
                  QStringLiteral("installer verification (SHA-256) of a %1 MB file").arg(settings.hashBytes >> 20),
                  QStringLiteral("openssl dgst -sha256"), QStringLiteral("ms"), 1.0,
                  [s] {
                    // The file is created before the timer starts, here and on the floor side, so
                    // writing it is not measured.
                    const QString path = installerFile(*s);
                    return timeMs([&] {
                      if (sha256OfFile(path).isEmpty()) throw JobFailed("no hash");
                    });
                  },
                  [s] {
                    const QString path = installerFile(*s);
                    // This time includes starting the openssl process as well as the hashing.
                    return timeMs([&] { runTool(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha256"), path}); });
                  },
                  Cpus::One});
  rows.push_back({QStringLiteral("cipher"), QStringLiteral("AES-256-GCM of 100 KB"),
                  QStringLiteral("openssl speed -evp aes-256-gcm"), QStringLiteral("µs"), 1.25,
                  [s] {
                    const QByteArray plain(100 * 1024, 'x');
                    // Both sides yield milliseconds, and the factor 1000 turns them into the row's
                    // microseconds.
                    return 1000 * perCallMs(*s, [&] {
                      // The sealed form adds a 12-byte IV and a 16-byte tag: 102400 bytes become
                      // 102428, with no Base64 in this path.
                      if (secureCrypto().encryptBytes(plain).size() != plain.size() + 28) throw JobFailed("bad seal");
                    });
                  },
                  [] { return 1000 * opensslGcmMs(); }, Cpus::One});
  return rows;
}

}  // namespace floor_runner
