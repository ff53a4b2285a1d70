#pragma once

#include <QString>

namespace pellbrook {

// The short form of a full subject name ("中级 软件设计师" → "软设"); a name
// not in the table is returned unchanged. Lookup is by exact text.
QString getSubjectAbbreviation(const QString& name);

}  // namespace pellbrook
