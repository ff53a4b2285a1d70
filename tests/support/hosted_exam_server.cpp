/*
 * Answers the mock-exam routes from the lists and maps of one HostedExamServer, which addPaper()
 * and addExam() fill. A request is first looked up in `replies`, and only without an entry there
 * does the route's own handler run. The handlers capture `this`, so the object must stay where it
 * is while the server can still call them.
 */
#include "support/hosted_exam_server.h"

#include "api_server_kit/api_protocol.h"
#include "api_server_kit/cursor_page.h"

namespace pellbrook::test {
namespace {

// A missing or non-numeric limit gives 30; any number that parses, 0 included, is passed on as it
// is.
int limitOf(const RecordedRequest& request) {
  bool ok = false;
  const int limit = request.query.queryItemValue(QStringLiteral("limit")).toInt(&ok);
  return ok ? limit : 30;
}

}  // namespace

HostedExamServer::HostedExamServer(TestApiServer& s) : server(s) {
  const auto route = [this](const char* method, const char* path, std::function<ScriptedReply(const RecordedRequest&)> reply) {
    server.on(QString::fromLatin1(method), QString::fromLatin1(path), [this, reply](const RecordedRequest& request) {
      // A replaced reply skips the handler and its side effects: a start answered this way records
      // no key and uses up no id.
      if (auto instead = replaced(request)) return *instead;
      return reply(request);
    });
  };
  route("GET", "/v2/mock-exams/capabilities", [this](const RecordedRequest&) { return ScriptedReply::ok(capabilities); });
  route("GET", "/v2/mock-exams/papers", [this](const RecordedRequest& request) {
    Json items = Json::array();
    for (const Json& paper : papers) {
      if (paper["subjectId"] == request.queryText("subjectId").toStdString() &&
          paper["kind"] == request.queryText("kind").toStdString()) {
        items.push_back(paper);
      }
    }
    // Papers are filtered before paging, so the limit counts only those of the requested subject
    // and kind.
    return ScriptedReply::ok(
        apiserver::cursorPage(items, request.queryText("afterId"), limitOf(request), "id", "nextAfterId"));
  });
  route("GET", "/v2/learning/history", [this](const RecordedRequest& request) {
    Json items = Json::array();
    for (const Json& entry : history) {
      // An entry without a subject counts as "", so it never shows up under a named subject.
      if (entry.value("subjectId", Json("")) == request.queryText("subjectId").toStdString()) items.push_back(entry);
    }
    return ScriptedReply::ok(
        apiserver::cursorPage(items, request.queryText("cursor"), limitOf(request), "sourceId", "nextCursor"));
  });
  route("GET", "/v2/mock-exams/:id/resume", [this](const RecordedRequest& request) {
    const auto exam = exams.constFind(request.param(QStringLiteral("id")));
    if (exam == exams.constEnd()) return ScriptedReply::plain(protocol::envelope(nullptr, 1, QStringLiteral("exam_not_found")), 404);
    return ScriptedReply::ok(*exam);
  });
  route("POST", "/v2/mock-exams/start", [this](const RecordedRequest& request) {
    const QString key = request.header(QStringLiteral("Idempotency-Key"));
    // A repeated key gets the first answer again, even with a different body: key A gives exam-1,
    // A again exam-1, key B exam-2. The new exam is kept only in `started`; the resume route reads
    // `exams`, so a test that resumes it must add it there.
    if (!started.contains(key)) {
      started.insert(key, Json{{"id", "exam-" + std::to_string(nextId_++)},
                               {"paper", {{"id", request.body.value("paperId", Json(""))},
                                          {"subjectId", request.body.value("subjectId", Json(""))}}},
                               {"state", "active"}});
    }
    return ScriptedReply::ok(started.value(key));
  });
}

// Looks at the path alone, so one entry replaces the reply for every method on that path.
std::optional<ScriptedReply> HostedExamServer::replaced(const RecordedRequest& request) const {
  const auto found = replies.constFind(request.path);
  if (found == replies.constEnd()) return std::nullopt;
  return *found;
}

Json HostedExamServer::addPaper(const QString& subjectId, const QString& kind, const QString& title, int minutes) {
  // Papers and exams draw on one counter, so a first paper-1 is followed by exam-2. The default of
  // 150 minutes is sent as 9000 seconds.
  Json paper = {{"id", "paper-" + std::to_string(nextId_++)},
                {"subjectId", subjectId.toStdString()},
                {"kind", kind.toStdString()},
                {"title", title.toStdString()},
                {"durationSeconds", minutes * 60}};
  papers.push_back(paper);
  return paper;
}

Json HostedExamServer::addExam(const QString& subjectId, const Json& paper, const QString& state) {
  const std::string id = "exam-" + std::to_string(nextId_++);
  Json entry = {{"source", "mock_exam_v2"},
                {"sourceId", id},
                {"subjectId", subjectId.toStdString()},
                {"title", paper.value("title", Json(""))},
                {"state", state.toStdString()}};
  // Goes to the end of a list that is read newest first, so a test adds its newest exam first.
  history.push_back(entry);
  // Stored under the id the history entry carries as "sourceId", so that a listed exam can be read
  // back through the resume route.
  exams.insert(QString::fromStdString(id),
               Json{{"id", id}, {"paper", {{"id", paper.value("id", Json(""))}, {"subjectId", subjectId.toStdString()}}},
                    {"state", state.toStdString()}});
  return entry;
}

}  // namespace pellbrook::test
