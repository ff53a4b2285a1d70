/*
 * Checks the exam fields once, at construction, and turns them into the JSON context for the page.
 * Nothing changes the fields afterwards, so toJson relies on those checks instead of repeating
 * them.
 */
#include "data/areas/hosted_exam/hosted_exam_context.h"

#include "core/json/json_fields.h"
#include "data/areas/hosted_exam/hosted_exam_protocol.h"

namespace pellbrook {

namespace {

void requireText(const std::optional<QString>& text) {
  if (!text) throw HostedExamFault(hosted_exam_reasons::kInvalidRequest, 0);
  examText(*text);
}

}  // namespace

HostedExamContext::HostedExamContext(Fields fields) : fields_(std::move(fields)) {
  if (fields_.learning && (fields_.paperId || fields_.sessionId)) {
    throw HostedExamFault(hosted_exam_reasons::kInvalidLearningContext, 0);
  }
  examText(fields_.realm);
  examText(fields_.userId);
  examText(fields_.subjectId);
  // A session does not replace its paper: outside learning, a sessionId without a paperId is
  // refused.
  if (!fields_.learning) requireText(fields_.paperId);
  if (fields_.sessionId) examText(*fields_.sessionId);
}

Json HostedExamContext::toJson() const {
  Json context = Json::object();
  context["realm"] = toStd(fields_.realm);
  context["userId"] = toStd(fields_.userId);
  context["displayName"] = textOrNull(fields_.displayName);
  context["subjectId"] = toStd(fields_.subjectId);
  context["subjectName"] = textOrNull(fields_.subjectName);
  if (fields_.learning) {
    context["screen"] = "learning";
  } else {
    // The dereference holds because the constructor refuses a missing paperId unless learning is
    // set.
    context["paperId"] = toStd(*fields_.paperId);
  }
  if (fields_.sessionId) context["sessionId"] = toStd(*fields_.sessionId);
  return context;
}

}  // namespace pellbrook
