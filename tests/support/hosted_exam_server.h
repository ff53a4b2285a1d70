#pragma once

// The mock-exam service (/v2/) on a test API server, scripted: what the
// launcher reads (capabilities, paper lists, the history, an exam read back),
// with switches for failures, so that its tests set up a situation in a line.

#include <QHash>
#include <QString>

#include <optional>

#include "core/json/json.h"
#include "support/test_api_server.h"

namespace pellbrook::test {

struct HostedExamServer {
  TestApiServer& server;
  Json capabilities = Json{{"protocol", 2}, {"newExamsEnabled", true}};
  // The papers of every subject and kind, in the order they are listed; the
  // list pages them by "afterId" and "limit".
  Json papers = Json::array();
  // The history entries, newest first, paged by "cursor" (the last entry's
  // "sourceId").
  Json history = Json::array();
  // Exam id -> the answer of reading it back ("read").
  QHash<QString, Json> exams;
  // Path below the base (no query) -> the reply instead of the scripted one.
  QHash<QString, ScriptedReply> replies;
  // The "start" answers by Idempotency-Key.
  QHash<QString, Json> started;

  explicit HostedExamServer(TestApiServer& s);

  // Appends a paper and returns it as the list sends it.
  Json addPaper(const QString& subjectId, const QString& kind, const QString& title, int minutes = 150);
  // Appends a history entry of this service ("active", "expired" or
  // "submitted"), with the exam read back for it.
  Json addExam(const QString& subjectId, const Json& paper, const QString& state);

 private:
  std::optional<ScriptedReply> replaced(const RecordedRequest& request) const;
  int nextId_ = 1;
};

}  // namespace pellbrook::test
