#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace pellbrook {

// The per-user preferences store (text, bool, int and text-list values under
// text keys), kept as an INI file in the data folder. Loaded once at start-up
// and shared by every provider container; it survives in-app restarts.
//
// Reads never throw: a missing value or a value of another type reads as none.
// Writes throw FileSystemError when the file cannot be written.
class PreferencesStore {
 public:
  // Opens (or creates) the store in `folder`; the file is "preferences.ini".
  static std::shared_ptr<PreferencesStore> open(const QString& folder);
  explicit PreferencesStore(const QString& filePath);

  std::optional<QString> getString(const QString& key) const;
  std::optional<bool> getBool(const QString& key) const;
  std::optional<qint64> getInt(const QString& key) const;
  std::optional<QStringList> getStringList(const QString& key) const;
  bool contains(const QString& key) const;
  QStringList keys() const;

  void setString(const QString& key, const QString& value);
  void setBool(const QString& key, bool value);
  void setInt(const QString& key, qint64 value);
  void setStringList(const QString& key, const QStringList& value);
  void remove(const QString& key);

  QString filePath() const { return settings_.fileName(); }

 private:
  void write(const QString& key, const QVariant& value);
  QVariant raw(const QString& key) const;
  mutable QSettings settings_;
};

}  // namespace pellbrook
