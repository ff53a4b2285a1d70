#pragma once

#include <QString>

#include <optional>

namespace pellbrook {

// The colour (ARGB) of a paper's type tag ("综合知识", "案例", "论文"); none
// for a paper without a type. The card makes it legible where it draws it.
std::optional<quint32> paperTypeTagColor(const QString& typeTag);

}  // namespace pellbrook
