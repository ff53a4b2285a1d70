#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// The hosted mock exam's service (/v2/mock-exams/ and /v2/learning/): papers
// of the built-in bank by subject and kind, exams started once per
// Idempotency-Key, drafts and submissions guarded by revision and lease, the
// result, and the caller's history, wrong questions, figures and answer
// records. Plain request bodies, sealed replies, failures as a reason and an
// HTTP status. "newExamsEnabled": false in "mock_exam_v2.json" of the data
// folder switches new exams off.
void installHostedExamRoutes(DevServer& server);

}  // namespace pellbrook::devserver
