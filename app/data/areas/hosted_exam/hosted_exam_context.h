#pragma once

// What the mock-exam page is told about its situation at the handshake: whose
// session it runs in and whether it opens a paper, a session of one, or the
// learning screen.
#include <QString>

#include <optional>

#include "core/json/json.h"

namespace pellbrook {

class HostedExamContext {
 public:
  struct Fields {
    QString realm;  // the API base URL
    QString userId;
    std::optional<QString> displayName;
    QString subjectId;
    std::optional<QString> subjectName;
    std::optional<QString> paperId;
    std::optional<QString> sessionId;
    bool learning = false;
  };

  // Throws HostedExamFault: "invalid_learning_context" for the learning screen
  // bound to a paper or session, "invalid_bridge_request" for a text the
  // bridge would refuse (a paper is required unless learning).
  explicit HostedExamContext(Fields fields);

  const Fields& fields() const { return fields_; }
  // realm, userId, displayName, subjectId, subjectName, then "screen" or
  // "paperId", then "sessionId" when there is one.
  Json toJson() const;

 private:
  Fields fields_;
};

}  // namespace pellbrook
