#pragma once

#include <QString>

namespace pellbrook {

// encodeURIComponent, for names that travel in a route's path or query:
// everything but A-Z a-z 0-9 - _ . ! ~ * ' ( ) is percent-encoded.
QString encodeUriComponent(const QString& text);

}  // namespace pellbrook
