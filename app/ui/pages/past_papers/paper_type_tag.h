#pragma once

#include <QString>

#include <optional>

#include "ui/theme/app_theme.h"

namespace pellbrook {

// The tone of a paper's type tag ("综合知识" blue, "案例" red, "论文" teal),
// which the theme colours; none for a paper without a type.
std::optional<MarkTone> paperTypeTagTone(const QString& typeTag);

}  // namespace pellbrook
