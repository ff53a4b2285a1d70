#pragma once

// The text both hosted-page bridges exchange with their pages: values written
// into the scripts the app runs there, and the JSON messages the pages post.
#include <QString>

#include <optional>

#include "core/json/json.h"

namespace pellbrook {

// The JSON text of `value` with every "<" written \u003c and U+2028 / U+2029
// escaped: a script expression that can neither close a script element nor
// break a script line.
QString pageScriptLiteral(const Json& value);

// A page message's JSON value, read within bounds: none when the text is longer
// than `maxUnits` UTF-16 units (dropped unread) or does not parse. The parser
// takes up to three bytes of UTF-8 per unit and the usual nesting limit.
std::optional<Json> readBoundedPageMessage(const QString& text, qsizetype maxUnits);

}  // namespace pellbrook
