/*
 * Holds the fixed table of shipped libraries and reads a library's licence text from the Qt
 * resources. A row's position in the table serves callers as its index, and its textFile is what
 * licenceText() appends to the resource folder.
 */
#include "ui/pages/about/open_source_libraries.h"

#include <QFile>

#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <sqlite3.h>

namespace pellbrook {

const std::vector<OpenSourceLibrary>& openSourceLibraries() {
  // Built on the first call and kept until the program ends, so the returned reference and indexes
  // into it stay valid. Qt, OpenSSL and SQLite report the version loaded at run time; the JSON
  // library is header-only, so its macros give the version compiled in.
  static const std::vector<OpenSourceLibrary> libraries{
      {QStringLiteral("Qt"), QString::fromLatin1(qVersion()), QStringLiteral("LGPL-3.0"), QStringLiteral("qt.txt")},
      {QStringLiteral("Chromium (Qt WebEngine)"), {}, QStringLiteral("BSD-3-Clause"), QStringLiteral("chromium.txt")},
      {QStringLiteral("QCoro"), {}, QStringLiteral("MIT"), QStringLiteral("qcoro.txt")},
      {QStringLiteral("OpenSSL"), QString::fromLatin1(OpenSSL_version(OPENSSL_VERSION_STRING)),
       QStringLiteral("Apache-2.0"), QStringLiteral("openssl.txt")},
      {QStringLiteral("SQLite"), QString::fromLatin1(sqlite3_libversion()), QStringLiteral("Public Domain"),
       QStringLiteral("sqlite.txt")},
      {QStringLiteral("JSON for Modern C++"),
       QStringLiteral("%1.%2.%3")
           .arg(NLOHMANN_JSON_VERSION_MAJOR)
           .arg(NLOHMANN_JSON_VERSION_MINOR)
           .arg(NLOHMANN_JSON_VERSION_PATCH),
       QStringLiteral("MIT"), QStringLiteral("nlohmann_json.txt")},
      {QStringLiteral("QtKeychain"), {}, QStringLiteral("BSD-2-Clause"), QStringLiteral("qtkeychain.txt")},
      {QStringLiteral("Material Icons"), {}, QStringLiteral("Apache-2.0"), QStringLiteral("material_icons.txt")},
  };
  return libraries;
}

QString licenceText(const OpenSourceLibrary& library) {
  QFile file(QStringLiteral(":/licenses/") + library.textFile);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

}  // namespace pellbrook
