#pragma once

// One paper, or one of the user's mock exams, as the launcher lists it.
#include <QString>

#include <optional>

#include "core/json/json.h"

namespace pellbrook {

namespace hosted_exam_reasons {
inline const QString kInvalidPaperResponse = QStringLiteral("invalid_paper_response");
inline const QString kInvalidHistoryResponse = QStringLiteral("invalid_history_response");
}  // namespace hosted_exam_reasons

struct HostedExamPaper {
  QString id;
  QString title;                 // up to 500 characters
  qint64 durationSeconds = 0;    // 0 for an exam of the history
  std::optional<QString> state;  // history only: "active", "expired" or "submitted"

  bool operator==(const HostedExamPaper&) const = default;

  // An entry of the paper list of `subjectId` and `kind`. Throws HostedExamFault:
  // "invalid_paper_response" for another subject or kind or a duration that
  // is not a whole number above 0, "invalid_bridge_request" for an entry that
  // is no object or an id or title the bridge refuses.
  static HostedExamPaper parse(const Json& item, const QString& subjectId, const QString& kind);
  // An entry of the history ("source" "mock_exam_v2"): the id is its
  // "sourceId". "invalid_history_response" for another source, subject or
  // state; "invalid_bridge_request" as for a paper.
  static HostedExamPaper parseHistory(const Json& item, const QString& subjectId);
};

}  // namespace pellbrook
