#pragma once

// The message bridge between the app and the hosted mock-exam page: the page
// never holds a token, it asks the app for every server call. This header
// holds the values the bridge speaks in, the checks every page value passes
// and the table that turns one page operation into one allowed server call.
#include <QString>
#include <QUrl>

#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/errors/app_error.h"
#include "core/json/json.h"

namespace pellbrook {

// The bridge's one error: a reason the page can read and an HTTP status (0
// when none applies).
class HostedExamFault : public AppError {
 public:
  HostedExamFault(QString reason, int status) : AppError(std::move(reason)), status_(status) {}
  const QString& reason() const { return message(); }
  int status() const { return status_; }
  QString text() const override;

 private:
  int status_ = 0;
};

namespace hosted_exam_reasons {
inline const QString kInvalidRequest = QStringLiteral("invalid_bridge_request");
inline const QString kInvalidEntry = QStringLiteral("invalid_exam_entry");
inline const QString kInvalidChannel = QStringLiteral("invalid_channel");
inline const QString kBusy = QStringLiteral("bridge_busy");
inline const QString kNetworkUnavailable = QStringLiteral("network_unavailable");
inline const QString kServiceUnavailable = QStringLiteral("exam_service_unavailable");
inline const QString kInvalidLearningContext = QStringLiteral("invalid_learning_context");
}  // namespace hosted_exam_reasons

// One server call the operation table allows. A GET with parameters carries
// them after "?" in the path; a GET never has a body, a POST never a query.
struct HostedExamRequest {
  QString method;                         // "GET" or "POST"
  QString path;                           // starts with "/v2/"
  Json body;                              // an object, or null
  std::optional<QString> idempotencyKey;  // "start" only

  bool operator==(const HostedExamRequest&) const = default;
};

// https:// + the file server's host + the page's path; compared as it is. A
// development build takes PELLBROOK_MOCK_EXAM_ENTRY_URL from the environment
// instead when it is set (the dev server's page).
QString hostedExamEntryUrl();

// Refuses an entry URL outside the shape a page can be served at
// ("invalid_exam_entry"); a build with a broken host can never open the page.
QUrl validateHostedExamEntry(const QString& url);

inline constexpr qsizetype kExamTextMax = 128;
inline constexpr qsizetype kExamCursorMax = 2048;
inline constexpr qint64 kExamNumberMax = 9007199254740991;  // 2^53 - 1, exact in a double

// A text that is not empty, carries no blank at either end and no control
// character, and is at most `max` UTF-16 units long; else "invalid_bridge_request".
QString examText(const QString& text, qsizetype max = kExamTextMax);
QString examText(const Json& value, qsizetype max = kExamTextMax);
// The value of `key` in `object`; null when the key is absent.
const Json& examField(const Json& object, const char* key);
// A JSON object, else "invalid_bridge_request".
const Json& examObject(const Json& value);
// Refuses an object holding a key outside `allowed` (none is required).
void examKeys(const Json& object, const std::vector<std::string_view>& allowed);
// A whole number in [min, max]; 1.0 counts, 1.5, "1" and true do not.
qint64 examNumber(const Json& value, qint64 min, qint64 max = kExamNumberMax);
// An id as one path segment: a text that is not ".", ".." and holds no slash
// or backslash, percent-encoded as a URI component.
QString examPathId(const Json& value);

// One query parameter: left out when null, else a text or a number.
using ExamQueryValue = std::variant<std::monostate, QString, qint64>;
using ExamQuery = std::vector<std::pair<QString, ExamQueryValue>>;

// The cursor key and "limit" of a paged list, in that order; an absent key
// is null, a present one must hold a valid value.
ExamQuery examPaging(const Json& object, const QString& key);
// A GET of `path` + "?" + the form-encoded parameters (the "?" stays when
// none is left).
HostedExamRequest examQuery(const QString& path, const ExamQuery& parameters);

// The one server call a page operation stands for; "invalid_bridge_request"
// for anything outside the table.
HostedExamRequest hostedExamRequest(const Json& operation);

// What a failure answer may carry: a reason of the bridge's shape (else
// "exam_service_unavailable") and a status of 0..599 (else 0).
bool isHostedExamReason(const QString& reason);
QString pageFailureReason(const QString& reason);
int pageFailureStatus(int status);

}  // namespace pellbrook
