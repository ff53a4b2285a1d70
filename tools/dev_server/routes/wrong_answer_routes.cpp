#include "routes/wrong_answer_routes.h"

#include <algorithm>
#include <vector>

namespace pellbrook::devserver {
namespace {

constexpr int kDefaultPageSize = 20;
constexpr int kLargestPageSize = 100;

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
      request.query.queryItemValue(QStringLiteral("subjectId"), QUrl::FullyDecoded).trimmed().toStdString();
  if (subject.empty()) return ServerReply::refuse(QStringLiteral("缺少科目参数"));
  const int pageIndex = std::max(0, queryInt(request, "pageIndex", 0));
  const int pageSize = std::clamp(queryInt(request, "pageSize", kDefaultPageSize), 1, kLargestPageSize);

  struct Mark {
    std::string questionId;
    std::string time;  // when the question was last answered wrong ("" for marks kept without one)
  };
  std::vector<Mark> marks;
  const Json& users = server.sharedStateFile(QStringLiteral("practice")).data()["users"];
  const std::string userId = std::get<Caller>(access).userId.toStdString();
  if (users.is_object() && users.contains(userId) && users[userId].is_object()) {
    const Json& wrong = users[userId].value("wrong", Json::object());
    for (const auto& [questionId, when] : wrong.items()) {
      marks.push_back({questionId, when.is_string() ? when.get<std::string>() : std::string()});
    }
  }
  // Only the subject's questions of the built-in bank.
  std::vector<Mark> listed;
  for (const Mark& mark : marks) {
    const Json rows = server.seedBank().rows("SELECT subjectid FROM Question WHERE id = ?", {mark.questionId});
    if (!rows.empty() && rows[0].value("subjectid", Json()) == subject) listed.push_back(mark);
  }
  std::reverse(listed.begin(), listed.end());  // equal times: the later mark first
  std::stable_sort(listed.begin(), listed.end(), [](const Mark& a, const Mark& b) { return a.time > b.time; });

  Json page = Json::array();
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
