/*
 * Compares two row versions as integers, the one stored in the local database and the one the
 * server reports, and calls the caller's callback when the local one is smaller. The local read
 * comes first, then the request. A reply without a usable object ends the check silently, while a
 * standard exception from either step ends in a log line.
 */
#include "services/question_update_checker.h"

#include <QPointer>

#include "data/api/api_client.h"
#include "data/areas/question_update/questions_api_service.h"
#include "data/storage/sqlite_provider.h"
#include "data/areas/question_update/question_update_service.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// Surrounding spaces are tolerated. Empty, non-numeric or out-of-range text gives 0, so an
// unreadable local version counts as behind any positive server version.
qint64 parseVersion(const QString& text) {
  bool ok = false;
  const qint64 value = text.trimmed().toLongLong(&ok);
  return ok ? value : 0;
}

// The server's highest row version: `questionMaxDate` of the reply's `data`
// object, else of its `msg` object; none when neither is there.
std::optional<qint64> serverVersion(const Json& reply) {
  if (!reply.is_object()) return std::nullopt;
  const Json* holder = nullptr;
  if (auto data = reply.find("data"); data != reply.end() && data->is_object()) {
    holder = &*data;
  } else if (auto msg = reply.find("msg"); msg != reply.end() && msg->is_object()) {
    holder = &*msg;
  }
  if (!holder) return std::nullopt;
  const auto value = holder->find("questionMaxDate");
  // A missing or null field is version 0, not none; against a local 0 the test 0 < 0 fails and
  // nothing opens.
  if (value == holder->end() || value->is_null()) return qint64(0);
  // dump() writes a JSON number as its digits, so 42 and "42" both parse to 42, while 42.5 fails
  // the parse and becomes 0.
  const QString text = value->is_string() ? QString::fromStdString(value->get<std::string>())
                                          : QString::fromStdString(value->dump());
  return parseVersion(text);
}

}  // namespace

QCoro::Task<> QuestionUpdateChecker::checkAndNavigate(QObject* page, Navigate navigate, QString subjectId) {
  // The page may be destroyed while this coroutine waits; the QPointer then turns null, which is
  // tested after the last co_await.
  QPointer<QObject> alive(page);
  try {
    auto pendingDb = DatabaseService::database();
    DatabaseHandle db = co_await pendingDb;
    auto pendingLocal = QuestionUpdateService::lastRowVersion(db, subjectId);
    const QString localText = co_await pendingLocal;
    const qint64 local = parseVersion(localText);

    // A client of its own: the same pipeline, none of the shared client's state.
    ApiClient client;
    QuestionsApiService api(client);
    auto pendingReply = api.maxVersion(subjectId);
    const ApiResponse reply = co_await pendingReply;
    const auto server = serverVersion(reply.data);
    if (!server) co_return;
    if (local < *server && alive && navigate) navigate(kUpdatePageLocation);
  } catch (const std::exception& error) {
    LogUtils::log(QStringLiteral("检查题库更新失败: ") + friendlyErrorMessage(error));
  }
}

}  // namespace pellbrook
