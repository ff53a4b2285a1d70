/*
 * Converts between QVariant and Json by recursing through lists and maps. jsonFromVariant picks a
 * case by the variant's type id, variantFromJson by the JSON type. Neither keeps state, and both
 * build new containers rather than changing their input.
 */
#include "core/json/json_variant.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <stdexcept>

namespace pellbrook {

Json jsonFromVariant(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr: return nullptr;
    case QMetaType::QString: return v.toString().toStdString();
    case QMetaType::Bool: return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return v.toLongLong();
    case QMetaType::Double: {
      const double d = v.toDouble();
      // Below 9.0e15 in size, which is under 2^53, a double holds whole numbers exactly, so the
      // cast loses nothing: 3.0 becomes 3, while 2.5 and 1e16 stay doubles. isfinite keeps NaN and
      // the infinities away from the cast.
      if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 9.0e15) return static_cast<qint64>(d);
      return d;
    }
    case QMetaType::QStringList: {
      Json a = Json::array();
      for (const QString& s : v.toStringList()) a.push_back(s.toStdString());
      return a;
    }
    case QMetaType::QVariantList: {
      Json a = Json::array();
      for (const QVariant& e : v.toList()) a.push_back(jsonFromVariant(e));
      return a;
    }
    case QMetaType::QVariantMap: {
      Json o = Json::object();
      const QVariantMap m = v.toMap();
      for (auto it = m.begin(); it != m.end(); ++it) o[it.key().toStdString()] = jsonFromVariant(it.value());
      return o;
    }
    default: break;
  }
  // A null value of a type not listed above still becomes JSON null; a non-null one throws, which
  // also abandons the whole list or map around it.
  if (v.isNull()) return nullptr;
  throw std::invalid_argument(std::string("no JSON form for a value of type ") + v.typeName());
}

QVariant variantFromJson(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean: return value.get<bool>();
    case Json::value_t::number_integer: return value.get<qint64>();
    case Json::value_t::number_unsigned: return value.get<quint64>();
    case Json::value_t::number_float: return value.get<double>();
    case Json::value_t::string: return QString::fromStdString(value.get<std::string>());
    case Json::value_t::array: {
      QVariantList list;
      for (const Json& element : value) list << variantFromJson(element);
      return list;
    }
    case Json::value_t::object: {
      QVariantMap map;
      for (const auto& [key, element] : value.items()) {
        map.insert(QString::fromStdString(key), variantFromJson(element));
      }
      return map;
    }
    // JSON null ends up here as an invalid QVariant, which jsonFromVariant turns back into null.
    default: return {};
  }
}

}  // namespace pellbrook
