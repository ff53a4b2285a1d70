/*
 * Looks a type tag up in a small table by exact match, so an empty or unlisted tag gets no tone.
 */
#include "ui/pages/past_papers/paper_type_tag.h"

namespace pellbrook {
namespace {

struct TagTone {
  const char* typeTag;
  MarkTone tone;
};
constexpr TagTone kTagTones[] = {{"综合知识", MarkTone::Blue}, {"案例", MarkTone::Red}, {"论文", MarkTone::Teal}};

}  // namespace

std::optional<MarkTone> paperTypeTagTone(const QString& typeTag) {
  for (const TagTone& tag : kTagTones) {
    if (typeTag == QString::fromUtf8(tag.typeTag)) return tag.tone;
  }
  return std::nullopt;
}

}  // namespace pellbrook
