#pragma once

#include <QVariant>

#include "core/json/json.h"

namespace pellbrook {

// A Qt value (a route extra, a value from QML) as JSON of the same shape:
// maps, lists, texts, booleans and numbers. Integers stay integers; a double
// that holds a whole number becomes one too, since QML hands every number over
// as a double. A value that has no JSON form throws std::invalid_argument.
Json jsonFromVariant(const QVariant& value);

}  // namespace pellbrook
