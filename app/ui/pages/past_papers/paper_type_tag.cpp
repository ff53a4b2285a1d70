#include "ui/pages/past_papers/paper_type_tag.h"

namespace pellbrook {
namespace {

struct TagColor {
  const char* typeTag;
  quint32 color;
};
constexpr TagColor kTagColors[] = {{"综合知识", 0xFF007AFF}, {"案例", 0xFFF84C58}, {"论文", 0xFF2AD6A6}};

}  // namespace

std::optional<quint32> paperTypeTagColor(const QString& typeTag) {
  for (const TagColor& tag : kTagColors) {
    if (typeTag == QString::fromUtf8(tag.typeTag)) return tag.color;
  }
  return std::nullopt;
}

}  // namespace pellbrook
