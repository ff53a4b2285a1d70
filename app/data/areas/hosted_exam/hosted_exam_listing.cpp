/*
 * Turns the JSON entries of the paper list and of the history into one row type, throwing instead
 * of returning a partly filled row.
 */
#include "data/areas/hosted_exam/hosted_exam_listing.h"

#include "data/areas/hosted_exam/hosted_exam_protocol.h"

namespace pellbrook {
namespace {

constexpr qsizetype kTitleMax = 500;

bool textEquals(const Json& object, const char* key, const QString& expected) {
  const Json& value = examField(object, key);
  return value.is_string() && toQString(value.get<std::string>()) == expected;
}

}  // namespace

HostedExamPaper HostedExamPaper::parse(const Json& item, const QString& subjectId, const QString& kind) {
  const Json& paper = examObject(item);
  const Json& duration = examField(paper, "durationSeconds");
  // is_number_integer goes by how the number was written, so 3600 passes and 3600.0 is refused.
  if (!textEquals(paper, "subjectId", subjectId) || !textEquals(paper, "kind", kind) ||
      !duration.is_number_integer() || duration.get<qint64>() <= 0) {
    throw HostedExamFault(hosted_exam_reasons::kInvalidPaperResponse, 0);
  }
  return HostedExamPaper{examText(examField(paper, "id")), examText(examField(paper, "title"), kTitleMax),
                       duration.get<qint64>(), std::nullopt};
}

HostedExamPaper HostedExamPaper::parseHistory(const Json& item, const QString& subjectId) {
  const Json& entry = examObject(item);
  const Json& state = examField(entry, "state");
  // A state outside these three refuses the entry, so a row never carries one the launcher does
  // not know.
  const bool knownState = state.is_string() && (state == "active" || state == "expired" || state == "submitted");
  if (!textEquals(entry, "source", QStringLiteral("mock_exam_v2")) || !textEquals(entry, "subjectId", subjectId) ||
      !knownState) {
    throw HostedExamFault(hosted_exam_reasons::kInvalidHistoryResponse, 0);
  }
  // The "sourceId" becomes the row's id, which the launcher later sends as the id of its read
  // request.
  return HostedExamPaper{examText(examField(entry, "sourceId")), examText(examField(entry, "title"), kTitleMax), 0,
                       toQString(state.get<std::string>())};
}

}  // namespace pellbrook
