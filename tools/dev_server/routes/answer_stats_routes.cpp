/*
 * Counts a caller's right and wrong answers in one subject for a single GET route. It joins the
 * verdicts from the practice area with the subject's question ids on each request and stores no
 * totals of its own.
 */
#include "routes/answer_stats_routes.h"

#include "routes/practice_routes.h"

namespace pellbrook::devserver {

void installAnswerStatsRoutes(DevServer& server) {
  server.route(QStringLiteral("GET"), QStringLiteral("/v1/answers/stats/home"),
               [&server](const ServerRequest& request) -> ServerReply {
                 const auto access = server.checkAccess(request);
                 if (const auto* refusal = std::get_if<ServerReply>(&access)) return *refusal;
                 const std::string subject =
                     request.queryText("subjectId").trimmed().toStdString();
                 if (subject.empty()) return ServerReply::refuse(QStringLiteral("缺少科目参数"));
                 const Json results = callerResults(server, request);
                 qint64 done = 0;
                 qint64 right = 0;
                 qint64 wrong = 0;
                 // Walks the subject's questions and looks each one up, so verdicts on questions
                 // of other subjects stay out of the totals.
                 const Json questions = server.seedBank().rows("SELECT id FROM Question WHERE subjectid = ?", {subject});
                 for (const Json& row : questions) {
                   const auto found = results.find(row["id"].get<std::string>());
                   if (found == results.end()) continue;
                   // A verdict that is neither 1 nor 0 counts as done only. Five answered
                   // questions with two right, one wrong and two of another verdict give doneCount
                   // 5 and totalAnswers 3.
                   ++done;
                   if (*found == 1) ++right;
                   if (*found == 0) ++wrong;
                 }
                 return ServerReply::ok(Json{{"subjectId", subject},
                                             {"doneCount", done},
                                             {"totalAnswers", right + wrong},
                                             {"rightCount", right},
                                             {"wrongCount", wrong}});
               });
}

}  // namespace pellbrook::devserver
