#include "core/json/json_variant.h"

#include <QStringList>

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
  if (v.isNull()) return nullptr;
  throw std::invalid_argument(std::string("no JSON form for a value of type ") + v.typeName());
}

}  // namespace pellbrook
