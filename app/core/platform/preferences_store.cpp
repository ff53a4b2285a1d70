/*
 * Stores typed values in a QSettings INI file. The text, bool and integer setters put a tag before
 * the value, and their getters accept only a text with the matching tag; string lists go in
 * untagged and are recognised by their QVariant type. Setters pass through write(), which saves at
 * once, and typed getters through raw(); both flatten the key first.
 */
#include "core/platform/preferences_store.h"

#include <QDir>

#include "core/errors/app_error.h"

namespace pellbrook {
namespace {
// Values carry a type tag so that an INI file (which keeps only text) still
// tells a stored "1" text from the number 1 or the bool true.
constexpr QLatin1String kStringTag("s:");
constexpr QLatin1String kBoolTag("b:");
constexpr QLatin1String kIntTag("i:");

// QSettings treats "/" and "\" in keys as groups; keys here are flat names.
QString flatKey(const QString& key) {
  QString k = key;
  // "a/b" becomes "a%2Fb", so it does not end up as key b in group a.
  k.replace(QLatin1Char('/'), QStringLiteral("%2F")).replace(QLatin1Char('\\'), QStringLiteral("%5C"));
  return k;
}
QString unflatKey(const QString& key) {
  QString k = key;
  return k.replace(QStringLiteral("%2F"), QStringLiteral("/")).replace(QStringLiteral("%5C"), QStringLiteral("\\"));
}
}  // namespace

std::shared_ptr<PreferencesStore> PreferencesStore::open(const QString& folder) {
  // mkpath() also succeeds when the folder already exists, so this throws only if it cannot be
  // made.
  if (!QDir().mkpath(folder)) {
    throw FileSystemError(QStringLiteral("cannot create the data folder"), folder,
                          FileSystemError::Kind::PathAccess);
  }
  return std::make_shared<PreferencesStore>(QDir(folder).filePath(QStringLiteral("preferences.ini")));
}

PreferencesStore::PreferencesStore(const QString& filePath)
    : settings_(filePath, QSettings::IniFormat) {}

// A missing key gives an invalid QVariant, which fails the type check in each typed getter and so
// reads as none.
QVariant PreferencesStore::raw(const QString& key) const { return settings_.value(flatKey(key)); }

std::optional<QString> PreferencesStore::getString(const QString& key) const {
  const QVariant v = raw(key);
  if (v.typeId() != QMetaType::QString) return std::nullopt;
  const QString s = v.toString();
  // "s:1" reads as "1", while "i:1" is an integer entry and reads as none here; "s:" alone is a
  // stored empty text.
  if (!s.startsWith(kStringTag)) return std::nullopt;
  return s.mid(kStringTag.size());
}

std::optional<bool> PreferencesStore::getBool(const QString& key) const {
  const QVariant v = raw(key);
  if (v.typeId() != QMetaType::QString) return std::nullopt;
  const QString s = v.toString();
  if (s == QLatin1String("b:true")) return true;
  if (s == QLatin1String("b:false")) return false;
  return std::nullopt;
}

std::optional<qint64> PreferencesStore::getInt(const QString& key) const {
  const QVariant v = raw(key);
  if (v.typeId() != QMetaType::QString) return std::nullopt;
  const QString s = v.toString();
  if (!s.startsWith(kIntTag)) return std::nullopt;
  bool ok = false;
  // ok is false for "i:", "i:12x" or a number beyond 64 bits, so a damaged entry reads as none
  // rather than 0.
  const qint64 n = s.mid(kIntTag.size()).toLongLong(&ok);
  return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<QStringList> PreferencesStore::getStringList(const QString& key) const {
  const QVariant v = raw(key);
  if (v.typeId() != QMetaType::QStringList) return std::nullopt;
  return v.toStringList();
}

bool PreferencesStore::contains(const QString& key) const { return settings_.contains(flatKey(key)); }

QStringList PreferencesStore::keys() const {
  QStringList out;
  for (const QString& k : settings_.allKeys()) out << unflatKey(k);
  return out;
}

void PreferencesStore::write(const QString& key, const QVariant& value) {
  settings_.setValue(flatKey(key), value);
  // setValue() alone may leave the change in memory; sync() writes the file now, so a failure
  // shows in status() during this call and not later.
  settings_.sync();
  if (settings_.status() != QSettings::NoError) {
    throw FileSystemError(QStringLiteral("cannot write the preferences"), settings_.fileName(),
                          FileSystemError::Kind::PathAccess);
  }
}

void PreferencesStore::setString(const QString& key, const QString& value) {
  write(key, QString(kStringTag) + value);
}
void PreferencesStore::setBool(const QString& key, bool value) {
  write(key, value ? QStringLiteral("b:true") : QStringLiteral("b:false"));
}
void PreferencesStore::setInt(const QString& key, qint64 value) {
  write(key, QString(kIntTag) + QString::number(value));
}
void PreferencesStore::setStringList(const QString& key, const QStringList& value) {
  // A one-element list would read back as text from INI; QVariant keeps the type.
  write(key, QVariant::fromValue(value));
}
void PreferencesStore::remove(const QString& key) {
  // QSettings also drops keys grouped below the removed one; flattened keys have no such group.
  settings_.remove(flatKey(key));
  settings_.sync();
}

}  // namespace pellbrook
