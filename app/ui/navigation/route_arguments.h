#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

#include "ui/navigation/route.h"

namespace pellbrook::nav {

// Reads the `extra` object of a navigation key by key. Absent `extra` reads
// every key as absent. Where a route reads typed values, a value of another
// type (or an `extra` that is not a map) is the navigating page's fault and
// throws RouteBuildError, which shows the app-wide error page.
class ExtraReader {
 public:
  explicit ExtraReader(const QVariant& extra);

  bool isMap() const { return isMap_; }
  bool present() const { return present_; }
  const QVariantMap& map() const { return map_; }

  // A text or absent; another type throws.
  std::optional<QString> text(const QString& key) const;
  // Any value as its text form, or absent.
  std::optional<QString> anyText(const QString& key) const;
  // A bool or absent; another type throws.
  std::optional<bool> boolean(const QString& key) const;
  // A whole number or absent; another type throws.
  std::optional<int> integer(const QString& key) const;
  // A list of texts or absent; another type (or a non-text element) throws.
  std::optional<QStringList> textList(const QString& key) const;
  // A list of any elements as their text forms, or absent; a non-list throws.
  std::optional<QStringList> anyList(const QString& key) const;
  // A question selection in its map form (QuestionSelection::fromVariantMap),
  // checked, or absent; a value that is not one throws.
  std::optional<QVariantMap> selectionFields(const QString& key) const;
  // The `headers` map as text to text; anything else gives none.
  std::optional<QVariantMap> headers() const;

 private:
  void requireMap() const;
  QVariantMap map_;
  bool present_ = false;
  bool isMap_ = false;
};

// The text form of a value the way the routes read "its text form".
QString textForm(const QVariant& value);

// Lenient readers of the daily routes: blank text and empty lists read as none.
std::optional<QString> stringValue(const QVariant& value);
std::optional<QStringList> stringListValue(const QVariant& value);

// Integer parse of a query value: surrounding white space ignored, an optional
// sign, decimal digits or hexadecimal after "0x"; none when unparsable.
std::optional<int> parseQueryInt(const QString& text);

}  // namespace pellbrook::nav
