/*
 * Sends the study journey's requests one HTTP call at a time and turns each reply into the
 * server's data or a journey error. request() hands the shared Inner to run(), which registers a
 * cancellation handle and lets withJourneySession() call exchange() with the owner's token.
 * exchange() builds the call, sorts the failures and returns the data. The running coroutines hold
 * Inner by shared_ptr, so a call still suspended when the StudyJourneyApi is destroyed keeps valid
 * state and finds `disposed` set.
 */
#include "data/areas/study_journey/study_journey_api.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <vector>

#include "core/async/cancellation.h"
#include "core/errors/api_error.h"
#include "core/json/json_fields.h"
#include "core/json/json_input.h"
#include "data/areas/study_journey/journey_errors.h"
#include "data/api/api_endpoint_config.h"
#include "data/api/reply_reading.h"
#include "data/api/json_http_client.h"
#include "utils/secure_crypto.h"

namespace pellbrook {

struct StudyJourneyApi::Inner {
  JourneySessionProvider session;
  StudyJourneyApiOptions options;
  QString baseUrl;
  std::shared_ptr<JsonHttpClient> http;
  std::vector<Cancellation> handles;
  bool disposed = false;
};

namespace {

using Inner = StudyJourneyApi::Inner;

[[noreturn]] void unavailable() { throw JourneyStateError(journey_texts::kUnavailable); }

// Escapes "&" and "=" inside a key or value, so that they cannot split a pair: "a&b" becomes
// "a%26b".
QByteArray encoded(const QString& text) { return QUrl::toPercentEncoding(text); }

// The body as query parameters: texts as they are, numbers in decimal.
QString queryOf(const Json& body) {
  QStringList pairs;
  for (const auto& [key, value] : body.items()) {
    pairs << QString::fromLatin1(encoded(toQString(key)) + '=' + encoded(textForm(value)));
  }
  return pairs.join(QLatin1Char('&'));
}

// The reply's JSON: an "encrypted" envelope opened (null when it does not open).
Json replyJson(const JsonHttpReply& reply) {
  const auto parsed = reply.json();
  if (!parsed) return Json();
  if (parsed->is_object()) {
    const auto sealed = parsed->find("encrypted");
    if (sealed != parsed->end() && sealed->is_string()) {
      return secureCrypto().decryptResponse(toQString(sealed->get_ref<const std::string&>())).value_or(Json());
    }
  }
  return *parsed;
}

// The phrase for a closed course is tested first, so a message that also holds a login phrase
// still reports the course. A reply that is not an object gives an empty message, matches neither
// and ends as unavailable.
[[noreturn]] void refused(const Json& reply) {
  const QString message = reply.is_object() ? serverMessageEitherCase(reply) : QString();
  if (message.contains(QStringLiteral("暂未开放学习旅程"))) throw JourneyCourseUnavailable(message);
  static const QRegularExpression loginWords(QStringLiteral("请先登录|重新登录|登录状态|登录已失效|未授权"));
  if (loginWords.match(message).hasMatch()) throw JourneyLoginRequired();
  unavailable();
}

QCoro::Task<Json> exchange(std::shared_ptr<Inner> inner, JourneyRequest request, QString token, Cancellation handle) {
  // A reference of its own keeps the client alive across the co_await, since dispose() may reset
  // inner->http meanwhile.
  const std::shared_ptr<JsonHttpClient> client = inner->http;
  if (!client) throw JourneyStateError(journey_texts::kStopped);
  QUrl url(inner->baseUrl + QStringLiteral("/v1/study-journey/") + request.path);
  // Only the event batch carries its body as JSON; for other paths the body becomes the query
  // string of a GET.
  const bool post = request.path == QLatin1String("events/batch");
  // queryOf() has percent-encoded the pairs already; StrictMode keeps Qt from trying to correct
  // the percent signs again.
  if (!post) url.setQuery(queryOf(request.body), QUrl::StrictMode);
  JsonHttpRequest http = JsonHttpRequest::json(post ? QStringLiteral("POST") : QStringLiteral("GET"), url,
                                               post ? request.body : Json());
  http.headers.append({QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8()});
  http.cancellation = handle;
  std::optional<JsonHttpReply> reply;
  try {
    auto sending = client->send(std::move(http));
    reply = co_await std::move(sending);
  } catch (const ApiError&) {
    // No answer, whatever the reason: the course is told the service is unavailable.
  }
  if (!reply) unavailable();
  // Tested before the range check below, which would otherwise report a 401 as an unavailable
  // service instead of asking for a login.
  if (reply->status == 401) throw JourneyLoginRequired();
  // The body of any other failed status is not read.
  if (reply->status < 200 || reply->status > 299) unavailable();
  const Json answer = replyJson(*reply);
  // An envelope that did not open arrives here as null, fails is_object() and so takes the refusal
  // path.
  if (!answer.is_object() || !succeededEitherCase(answer)) refused(answer);
  Json data = replyDataEitherCase(answer);
  if (request.path == QLatin1String("bootstrap")) {
    // Stored records of another user are never handed over.
    const auto userId = data.is_object() ? data.find("userId") : data.end();
    // The comparison is between JSON values, so the id has to be text: a numeric 42 does not equal
    // "42" and is turned away like a missing id.
    if (!data.is_object() || userId == data.end() || *userId != Json(toStd(request.expectedOwner))) {
      throw JourneyLoginRequired();
    }
  }
  co_return data;
}

QCoro::Task<Json> run(std::shared_ptr<Inner> inner, JourneyRequest request) {
  // The hold and the handle must be given back whether the call succeeds or throws. The exception
  // is therefore kept in `failure`, the clean-up runs once for both outcomes, and only then is it
  // thrown again.
  std::function<void()> endHold;
  if (inner->options.holdUpdates) endHold = inner->options.holdUpdates();
  Cancellation handle;
  inner->handles.push_back(handle);
  std::exception_ptr failure;
  Json result;
  try {
    // `disposed` also stops a request begun after dispose(), whose fresh handle nobody has
    // cancelled.
    std::function<bool()> stopped = [inner, handle] { return inner->disposed || handle.cancelled(); };
    std::function<QCoro::Task<Json>(QString)> action = [inner, request, handle](QString token) {
      return exchange(inner, request, std::move(token), handle);
    };
    auto guarded = withJourneySession(request.expectedOwner, inner->session, std::move(action), std::move(stopped));
    result = co_await std::move(guarded);
  } catch (...) {
    failure = std::current_exception();
  }
  std::erase(inner->handles, handle);
  if (endHold) endHold();
  if (failure) std::rethrow_exception(failure);
  co_return result;
}

}  // namespace

StudyJourneyApi::StudyJourneyApi(JourneySessionProvider session, StudyJourneyApiOptions options)
    : inner_(std::make_shared<Inner>()) {
  inner_->session = std::move(session);
  inner_->options = std::move(options);
  // Settled once here; a later change of the configured address does not reach this object.
  inner_->baseUrl = inner_->options.baseUrl.value_or(ApiEndpointConfig::currentBaseUrl());
  inner_->http = std::make_shared<JsonHttpClient>(JsonHttpClient::Limits{inner_->options.timeout, inner_->options.timeout});
}

StudyJourneyApi::~StudyJourneyApi() { dispose(); }

QCoro::Task<Json> StudyJourneyApi::request(JourneyRequest request) { return run(inner_, std::move(request)); }

void StudyJourneyApi::cancel() {
  // A copy: a cancelled call may end at once and leave the set.
  const auto handles = inner_->handles;
  for (Cancellation handle : handles) handle.cancel();
}

void StudyJourneyApi::dispose() {
  // Set before cancel(), so that a call which resumes during the cancelling already sees itself as
  // stopped. The client goes last; exchange() answers a missing client with the stopped error.
  inner_->disposed = true;
  cancel();
  inner_->http.reset();
}

const QString& StudyJourneyApi::baseUrl() const { return inner_->baseUrl; }

// Counts from the start of run() to its clean-up, so a request still waiting for its session check
// is included.
int StudyJourneyApi::requestsInFlight() const { return int(inner_->handles.size()); }

}  // namespace pellbrook
