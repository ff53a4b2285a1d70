/*
 * Answers with one page of the questions a caller got wrong in a subject. It takes the caller's
 * marks from the practice area, keeps those whose question the bank lists under the subject, sorts
 * them and cuts out the page. Nothing is stored here, so each request builds the whole list anew,
 * and the total counts it before paging.
 */
#include "routes/wrong_answer_routes.h"

#include <algorithm>
#include <set>
#include <vector>

#include "routes/practice_routes.h"

namespace pellbrook::devserver {
namespace {

constexpr int kDefaultPageSize = 20;
constexpr int kLargestPageSize = 100;

// Falls back only when the value is missing or no integer; "0" or "-3" come back as they are, so
// callers must limit the range.
int queryInt(const ServerRequest& request, const char* key, int fallback) {
  bool ok = false;
  const int value = request.query.queryItemValue(QString::fromLatin1(key)).toInt(&ok);
  return ok ? value : fallback;
}

// GET /v1/answers/answer/wrong-questions?subjectId&pageIndex&pageSize:
// the marked questions of the subject, the latest mistake first.
ServerReply wrongQuestions(DevServer& server, const ServerRequest& request) {
  auto access = server.checkAccess(request);
  if (auto* refusal = std::get_if<ServerReply>(&access)) return *refusal;
  const std::string subject =
      request.queryText("subjectId").trimmed().toStdString();
  if (subject.empty()) return ServerReply::refuse(QStringLiteral("缺少科目参数"));
  // A negative index becomes page 0; a size of 0 becomes 1 and one of 500 becomes 100.
  const int pageIndex = std::max(0, queryInt(request, "pageIndex", 0));
  const int pageSize = std::clamp(queryInt(request, "pageSize", kDefaultPageSize), 1, kLargestPageSize);

  struct Mark {
    std::string questionId;
    std::string time;  // when the question was last answered wrong ("" for marks kept without one)
  };
  // Only the subject's questions of the built-in bank.
  std::set<std::string> ofSubject;
  for (const Json& row : server.seedBank().rows("SELECT id FROM Question WHERE subjectid = ?", {subject})) {
    ofSubject.insert(row["id"].get<std::string>());
  }
  const Json marks = callerWrongMarks(server, request);
  std::vector<Mark> listed;
  for (const auto& [questionId, when] : marks.items()) {
    if (!ofSubject.contains(questionId)) continue;
    listed.push_back({questionId, when.is_string() ? when.get<std::string>() : std::string()});
  }
  std::reverse(listed.begin(), listed.end());  // equal times: the later mark first
  // Times are compared as text, so their format must sort in time order. An empty time is the
  // smallest and lands at the end. The sort must be stable to keep the reversed order among equal
  // times.
  std::stable_sort(listed.begin(), listed.end(), [](const Mark& a, const Mark& b) { return a.time > b.time; });

  Json page = Json::array();
  // Widened before multiplying, as a large index times the size could overflow an int. Page 2 of
  // size 20 covers entries 40 to 59; a page past the end is empty but still carries the total.
  const size_t first = static_cast<size_t>(pageIndex) * static_cast<size_t>(pageSize);
  for (size_t i = first; i < listed.size() && i < first + static_cast<size_t>(pageSize); ++i) {
    page.push_back(Json{{"questionId", listed[i].questionId}, {"wrongTime", listed[i].time}});
  }
  return ServerReply::ok(Json{{"wrongQuestions", page},
                              {"total", listed.size()},
                              {"pageIndex", pageIndex},
                              {"pageSize", pageSize}});
}

}  // namespace

void installWrongAnswerRoutes(DevServer& server) {
  server.route(QStringLiteral("GET"), QStringLiteral("/v1/answers/answer/wrong-questions"),
               [&server](const ServerRequest& request) { return wrongQuestions(server, request); });
}

}  // namespace pellbrook::devserver
