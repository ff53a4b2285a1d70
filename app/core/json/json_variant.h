#pragma once

#include <QVariant>

#include "core/json/json.h"

namespace pellbrook {

// A Qt value (a route extra, a value from QML) as JSON of the same shape:
// maps, lists, texts, booleans and numbers. Integers stay integers; a double
// that holds a whole number becomes one too, since QML hands every number over
// as a double. A value that has no JSON form throws std::invalid_argument.
Json jsonFromVariant(const QVariant& value);
// The other way: JSON as the Qt value of the same shape (null is an invalid
// QVariant, integers are qint64), which jsonFromVariant reads back equal.
QVariant variantFromJson(const Json& value);

}  // namespace pellbrook
