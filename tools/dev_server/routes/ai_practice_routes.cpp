/*
 * Picks the question ids of a practice set for one POST route. A request passes the access check
 * and then the parameter checks; after that the caller's verdicts and the subject's questions are
 * read, filtered, shuffled and cut to size. The handler keeps nothing between requests, so
 * repeating one can give a different set.
 */
#include "routes/ai_practice_routes.h"

#include <QRandomGenerator>

#include <algorithm>
#include <optional>
#include <random>

#include "routes/practice_routes.h"
#include "utils/content_decoding.h"

namespace pellbrook::devserver {
namespace {

// Gives nothing for a missing key and for values such as "1" or 1.0, so the caller refuses both
// alike.
std::optional<qint64> integerOf(const Json& body, const char* key) {
  const auto it = body.find(key);
  if (it == body.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<qint64>();
}

QString textOf(const Json& row, const char* key) {
  const auto it = row.find(key);
  return it != row.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

ServerReply questionIds(DevServer& server, const ServerRequest& request) {
  const auto access = server.checkAccess(request);
  if (const auto* refusal = std::get_if<ServerReply>(&access)) return *refusal;
  const Json& body = request.body;
  if (!body.is_object()) return ServerReply::refuse(QStringLiteral("请求格式错误"));
  const std::string subject = request.text("subjectId").trimmed().toStdString();
  if (subject.empty()) return ServerReply::refuse(QStringLiteral("缺少科目参数"));
  const auto state = integerOf(body, "questionState");
  const auto type = integerOf(body, "questionType");
  const auto quantity = integerOf(body, "questionQuantity");
  // Each optional is tested before it is read, so the order inside these conditions matters.
  if (!state || *state < 0 || *state > 2 || !type || *type < -1 || *type > 2) {
    return ServerReply::refuse(QStringLiteral("筛选条件无效"));
  }
  if (!quantity || *quantity < 1 || *quantity > 100) return ServerReply::refuse(QStringLiteral("刷题数量应在 1 到 100 之间"));
  const QString keyword = request.text("keyWord").trimmed();

  const Json results = callerResults(server, request);
  const Json rows = server.seedBank().rows(
      "SELECT q.id AS id, q.title AS title, q.type AS type, "
      "COALESCE(q.knowledgepoint, '') AS point, COALESCE(q.chapter, '') AS chapter "
      "FROM Question q WHERE q.subjectid = ? ORDER BY q.orderNum, q.id",
      {subject});
  std::vector<std::string> ids;
  for (const Json& row : rows) {
    // Type -1 skips this test. A row without a type falls back to -1 and so fails a filter of 0 or
    // more.
    if (*type >= 0 && row.value("type", Json(-1)) != *type) continue;
    const std::string id = row["id"].get<std::string>();
    const bool answered = results.contains(id);
    // A question counts as answered whatever its verdict was, right or wrong.
    if ((*state == 1 && answered) || (*state == 2 && !answered)) continue;
    if (!keyword.isEmpty()) {
      // The line breaks keep a keyword from matching across two fields: "ab" and "cd" side by side
      // do not match "bc".
      const QString haystack = decodeQuestionContent(textOf(row, "title")) + QLatin1Char('\n') + textOf(row, "point") +
                               QLatin1Char('\n') + textOf(row, "chapter");
      if (!haystack.contains(keyword, Qt::CaseInsensitive)) continue;
    }
    ids.push_back(id);
  }
  // Shuffles before cutting, so the set is drawn from all matches and not from the first ones in
  // order. The total is counted after the cut: 250 matches with a quantity of 20 report 20.
  std::shuffle(ids.begin(), ids.end(), std::mt19937(QRandomGenerator::global()->generate()));
  if (static_cast<qint64>(ids.size()) > *quantity) ids.resize(static_cast<size_t>(*quantity));
  return ServerReply::ok(Json{{"questionIds", ids}, {"total", ids.size()}});
}

}  // namespace

void installAiPracticeRoutes(DevServer& server) {
  server.route(QStringLiteral("POST"), QStringLiteral("/v1/questions/ai-practice-question-ids"),
               [&server](const ServerRequest& request) { return questionIds(server, request); });
}

}  // namespace pellbrook::devserver
