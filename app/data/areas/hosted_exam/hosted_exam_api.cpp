/*
 * Relays hosted exam requests to the API for one signed-in account. Opening fixes the identity
 * read from the stored tokens; `request` then checks the path, sends through `sendOnce` and
 * unwraps the envelope, and `bind` packs these calls into callbacks. `sendOnce` reads the session
 * before and after the transport call, and once the stored account differs the object stays
 * closed. A 401 that says the access token expired leads to one refresh, shared by concurrent
 * requests, and one retry.
 */
#include "data/areas/hosted_exam/hosted_exam_api.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

#include "core/async/launch.h"
#include "core/async/shared_flight.h"
#include "core/config/build_settings.h"
#include "core/errors/app_error.h"
#include "core/json/json_input.h"
#include "data/api/api_endpoint_config.h"
#include "data/api/jwt_claims.h"
#include "data/api/reply_reading.h"
#include "data/api/json_http_client.h"
#include "utils/log_utils.h"
#include "utils/secure_crypto.h"

namespace pellbrook {

using namespace hosted_exam_reasons;

namespace {

const QString kTag = QStringLiteral("[MockExamApi] ");

HostedExamFault fault(const QString& reason, int status) { return HostedExamFault(reason, status); }

// A missing cancellation handle counts as not cancelled.
bool cancelled(const std::optional<HostedExamCancellation>& cancellation) {
  return cancellation && cancellation->cancelled();
}

bool blank(const QString& text) { return text.trimmed().isEmpty(); }

// A text claim or envelope value that is not blank.
std::optional<QString> filledText(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  // Only the blank test trims; the text is returned with any outer blanks it has.
  QString text = toQString(it->get_ref<const std::string&>());
  if (blank(text)) return std::nullopt;
  return text;
}

// Only the service's own paths, and nothing a server could read as another
// path or a fragment.
void checkPath(const HostedExamRequest& request) {
  static const QRegularExpression prefix(QStringLiteral("^/v2/(?:mock-exams|learning)/"));
  // The prefix and segment tests look at the part before `?`, while the barred characters are
  // searched for in the whole path, query included. For example, "/v2/learning/../x" matches the
  // prefix but fails on its ".." segment.
  const QString path = request.path.section(QLatin1Char('?'), 0, 0);
  bool fine = prefix.match(path).hasMatch() &&
              (request.method == QLatin1String("GET") || request.method == QLatin1String("POST"));
  for (const QChar c : {QLatin1Char('\\'), QLatin1Char('\r'), QLatin1Char('\n'), QLatin1Char('#')}) {
    if (request.path.contains(c)) fine = false;
  }
  for (const QString& segment : path.split(QLatin1Char('/'))) {
    if (segment == QLatin1String(".") || segment == QLatin1String("..")) fine = false;
  }
  if (!fine) throw fault(kInvalidRequest, 0);
}

// The marker may stand in either `code` or `msg` and must match exactly.
bool saysAccessExpired(const Json& envelope) {
  for (const char* key : {"code", "msg"}) {
    const auto it = envelope.find(key);
    if (it != envelope.end() && it->is_string() && toQString(it->get_ref<const std::string&>()) == kAccessExpired) {
      return true;
    }
  }
  return false;
}

// The arguments are taken by value because the coroutine frame has to own what it uses after a
// suspension, when the calling lambda has already returned.
QCoro::Task<HostedExamTransportResult> sendOverHttp(std::shared_ptr<JsonHttpClient> client, QString baseUrl,
                                                    HostedExamRequest request, QString accessToken,
                                                    std::optional<HostedExamCancellation> cancellation) {
  JsonHttpRequest http = JsonHttpRequest::json(request.method, QUrl(baseUrl + request.path), request.body);
  http.headers.append({QByteArrayLiteral("Authorization"), "Bearer " + accessToken.toUtf8()});
  if (request.idempotencyKey) http.headers.append({QByteArrayLiteral("Idempotency-Key"), request.idempotencyKey->toUtf8()});
  http.cancellation = std::move(cancellation);
  auto sending = client->send(std::move(http));
  const JsonHttpReply reply = co_await std::move(sending);
  HostedExamTransportResult result;
  result.status = reply.status;
  // The body as JSON, or as the text it is.
  const auto json = reply.json();
  // A body that is no JSON becomes a JSON string, which `envelopeOf` later refuses because it is
  // not an object.
  result.data = json ? *json : Json(reply.body.toStdString());
  co_return result;
}

}  // namespace

HostedExamTransport hostedExamHttpTransport(QString baseUrl, HostedExamTransportLimits limits) {
  // One client is made here and shared by all calls of the returned function and its copies.
  auto client = std::make_shared<JsonHttpClient>(JsonHttpClient::Limits{limits.connect, limits.receive});
  return [client, baseUrl](HostedExamRequest request, QString accessToken,
                           std::optional<HostedExamCancellation> cancellation) {
    return sendOverHttp(client, baseUrl, std::move(request), std::move(accessToken), std::move(cancellation));
  };
}

// Derives the account from the access token's claims. A missing record, a blank device id, an
// unreadable token and a missing claim all end in the same login fault with status 401.
HostedExamIdentity hostedExamIdentity(const std::optional<AuthTokens>& record) {
  const auto refuse = [] { return fault(kLoginRequired, 401); };
  if (!record || blank(record->deviceId)) throw refuse();
  const auto claims = jwtPayload(record->accessToken);
  if (!claims || !claims->is_object()) throw refuse();
  const auto sub = claims->find("sub");
  // Only an absent or null `sub` falls back to `userid`; a blank or non-text `sub` is refused, not
  // replaced.
  const bool useSub = sub != claims->end() && !sub->is_null();
  const auto user = filledText(*claims, useSub ? "sub" : "userid");
  const auto sid = filledText(*claims, "sid");
  if (!user || !sid) throw refuse();
  const auto userid = claims->find("userid");
  // When `userid` is present it must equal the chosen user as text: "42" beside `sub` "42" passes,
  // while the number 42 or a null is refused.
  if (userid != claims->end() && *userid != Json(toStd(*user))) throw refuse();
  return HostedExamIdentity{*user, *sid};
}

// Success takes both a 2xx status and data from dataWhenCodeZero; anything else throws a fault.
Json unwrapHostedExamAnswer(const Json& envelope, int status) {
  if (status >= 200 && status < 300) {
    if (auto data = dataWhenCodeZero(envelope)) return *data;
  }
  QString reason = status == 401 ? kAccessExpired : kServiceUnavailable;
  const auto msg = envelope.is_object() ? envelope.find("msg") : envelope.end();
  if (envelope.is_object() && msg != envelope.end() && msg->is_string()) {
    const QString text = toQString(msg->get_ref<const std::string&>());
    // The server's text replaces the default reason only when it is one of the recognised reasons.
    if (isHostedExamReason(text)) reason = text;
  }
  // A 4xx or 5xx status is kept and others become 502: a 404 stays 404, while a 200 whose envelope
  // holds no accepted data is reported as 502.
  throw fault(reason, status >= 400 && status <= 599 ? status : 502);
}

HostedExamApi::HostedExamApi(HostedExamDecrypt decrypt, HostedExamTransport transport, QString baseUrl,
                         std::shared_ptr<ApiTokenStore> store, HostedExamIdentity identity)
    : decrypt_(std::move(decrypt)),
      transport_(std::move(transport)),
      baseUrl_(std::move(baseUrl)),
      store_(std::move(store)),
      identity_(std::move(identity)) {}

QCoro::Task<std::shared_ptr<HostedExamApi>> HostedExamApi::open(HostedExamDecrypt decrypt, HostedExamTransport transport,
                                                            QString baseUrl, std::shared_ptr<ApiTokenStore> store) {
  // A blank address fails before the store is read.
  if (blank(baseUrl)) throw fault(kInvalidApiEnvironment, 0);
  if (!store) store = secureStorageTokenStore();
  auto reading = store->readTokens();
  const auto record = co_await std::move(reading);
  // Throws when nobody usable is signed in, so no object is created without an identity to compare
  // against later.
  HostedExamIdentity identity = hostedExamIdentity(record);
  // The object must be owned by a shared_ptr, since its coroutines call shared_from_this to stay
  // alive across their waits.
  co_return std::shared_ptr<HostedExamApi>(
      new HostedExamApi(std::move(decrypt), std::move(transport), std::move(baseUrl), store, std::move(identity)));
}

// Gives the stored tokens only while they belong to the identity fixed at opening. `closed_` is a
// latch: after a mismatch this throws without reading the store, even if the first account signs
// in again.
QCoro::Task<AuthTokens> HostedExamApi::session() {
  auto self = shared_from_this();
  if (closed_) throw fault(kAccountClosed, 401);
  auto reading = store_->readTokens();
  const auto record = co_await std::move(reading);
  bool same = false;
  try {
    // Identities are compared and not tokens, so a renewed pair with the same user and `sid`
    // passes. A record that yields no identity counts as a changed account.
    same = hostedExamIdentity(record) == identity_;
  } catch (const HostedExamFault&) {
    same = false;
  }
  if (!same) {
    // Several calls can be waiting on the store when the account changes; this test keeps the log
    // to one line.
    if (!closed_) LogUtils::log(kTag + QStringLiteral("账号已变化，不再代发请求"));
    closed_ = true;
    throw fault(kAccountClosed, 401);
  }
  co_return *record;
}

// Turns a failed session check into false, so the caller gets an answer and not an exception.
QCoro::Task<bool> HostedExamApi::assertAccount() {
  auto self = shared_from_this();
  bool same = false;
  try {
    auto reading = session();
    co_await std::move(reading);
    same = true;
  } catch (const std::exception&) {
    same = false;
  }
  // A store that could not be read settles nothing but ends the page too.
  if (!same) closed_ = true;
  co_return same;
}

// Returns a plain object as it stands and opens a sealed one. Without a decrypt function, a sealed
// reply fails just like one that cannot be opened.
Json HostedExamApi::envelopeOf(const Json& data) const {
  if (!data.is_object()) throw fault(kInvalidResponse, 502);
  const auto sealed = data.find("encrypted");
  if (sealed == data.end()) return data;
  if (!sealed->is_string()) throw fault(kInvalidResponse, 502);
  const QString text = toQString(sealed->get_ref<const std::string&>());
  if (blank(text)) throw fault(kInvalidResponse, 502);
  const auto opened = decrypt_ ? decrypt_(text) : std::nullopt;
  if (!opened || !opened->is_object()) throw fault(kInvalidResponse, 502);
  return *opened;
}

// Makes a single attempt. Cancellation is tested at the start and again after each wait, because
// it may arrive while the coroutine is suspended.
QCoro::Task<HostedExamApi::Sent> HostedExamApi::sendOnce(HostedExamRequest request,
                                                     std::optional<HostedExamCancellation> cancellation) {
  auto self = shared_from_this();
  if (cancelled(cancellation)) throw fault(kRequestCancelled, 0);
  auto reading = session();
  const AuthTokens record = co_await std::move(reading);
  if (cancelled(cancellation)) throw fault(kRequestCancelled, 0);
  std::optional<HostedExamTransportResult> result;
  // A transport failure is logged and kept as an empty `result`, not thrown at once. That way a
  // changed account is reported first, then a cancellation, and only then the network fault.
  try {
    auto call = transport_(request, record.accessToken, cancellation);
    result = co_await std::move(call);
  } catch (const std::exception& e) {
    LogUtils::log(kTag + QStringLiteral("请求失败 ") + request.method + QLatin1Char(' ') +
                  request.path.section(QLatin1Char('?'), 0, 0) + QStringLiteral(": ") + errorText(e));
  }
  auto rereading = session();
  co_await std::move(rereading);  // an account change wins
  if (cancelled(cancellation)) throw fault(kRequestCancelled, 0);
  if (!result) throw fault(kNetworkUnavailable, 0);
  // The token that was really sent goes along, so that `renew` can tell whether the store has
  // moved on since.
  Sent sent{*result, envelopeOf(result->data), record.accessToken};
  co_return sent;
}

QCoro::Task<Json> HostedExamApi::request(HostedExamRequest request, std::optional<HostedExamCancellation> cancellation) {
  auto self = shared_from_this();
  // Checked once, before the session is read or anything is sent.
  checkPath(request);
  auto first = sendOnce(request, cancellation);
  Sent sent = co_await std::move(first);
  // Both the status and the marker are needed, so a 401 for another reason causes no refresh. The
  // second answer is final even if it says expired again, which rules out a loop.
  if (sent.result.status == 401 && saysAccessExpired(sent.envelope)) {
    auto renewing = renew(sent.accessToken);
    co_await std::move(renewing);
    // The request is copied into each attempt, so the retry carries the same body and idempotency
    // key.
    auto second = sendOnce(request, cancellation);
    sent = co_await std::move(second);
  }
  co_return unwrapHostedExamAnswer(sent.envelope, sent.result.status);
}

// Gets the store past the failed token, either by finding a newer one there or by joining a
// refresh. It returns no token, because the retry reads the store itself.
QCoro::Task<> HostedExamApi::renew(QString failedAccessToken) {
  auto self = shared_from_this();
  auto reading = session();
  const AuthTokens record = co_await std::move(reading);
  // Renewed meanwhile (by us or by the app's own client): the retry uses it.
  if (record.accessToken != failedAccessToken) co_return;
  // There is no suspension between this read and the assignment below, so callers on one thread
  // cannot both start a refresh; later ones join the first.
  auto flight = refreshInFlight_;
  if (!flight) {
    flight = std::make_shared<SharedFlight>();
    refreshInFlight_ = flight;
    // The rotation goes through the store's refreshInTurn and may have to wait there, which is why
    // `rotate` compares the token again. Capturing `self` keeps this object alive until the
    // rotation is done.
    SharedFlight::Operation operation = [self, failedAccessToken] {
      std::function<QCoro::Task<>()> rotation = [self, failedAccessToken] { return self->rotate(failedAccessToken); };
      return self->store_->refreshInTurn(std::move(rotation));
    };
    // The weak reference lets the callback outlive the object, and the comparison clears the slot
    // only if it still holds this flight and not a later one.
    std::function<void()> landed = [weak = weak_from_this(), flight] {
      const auto api = weak.lock();
      if (api && api->refreshInFlight_ == flight) api->refreshInFlight_.reset();
    };
    // Launched separately, so the refresh is not tied to the request that happened to start it.
    launch(SharedFlight::drive(flight, std::move(operation), std::move(landed)), QStringLiteral("模考令牌刷新"));
  }
  SharedFlight::Awaiter waiting(flight);
  co_await waiting;
}

// Trades the refresh token for a new pair and stores it under the same identity. If A failed and
// the store already holds B, it returns without sending anything.
QCoro::Task<> HostedExamApi::rotate(QString failedAccessToken) {
  auto self = shared_from_this();
  auto reading = session();
  const AuthTokens record = co_await std::move(reading);
  // Renewed by another client while this one waited for its turn.
  if (record.accessToken != failedAccessToken) co_return;
  if (blank(record.refreshToken)) throw fault(kAccessExpired, 401);

  // Sent straight through the transport and not through `request`, whose expiry handling would
  // lead back into the refresh already running.
  const HostedExamRequest refresh{QStringLiteral("POST"), kTokenRefreshPath,
                                tokenRefreshBody(record.refreshToken, record.deviceId), std::nullopt};
  LogUtils::log(kTag + QStringLiteral("刷新访问令牌"));
  std::optional<HostedExamTransportResult> result;
  try {
    // No cancellation is passed, since other requests may be waiting for this refresh and one
    // caller giving up must not end it for them.
    auto call = transport_(refresh, record.accessToken, std::nullopt);
    result = co_await std::move(call);
  } catch (const std::exception& e) {
    LogUtils::log(kTag + QStringLiteral("刷新请求失败: ") + errorText(e));
  }
  if (!result) {
    auto rereading = session();
    co_await std::move(rereading);  // an account change wins
    throw fault(kNetworkUnavailable, 0);
  }
  // No store read between the answer and the swap: the app's own client may
  // be waiting for this pair, and the swap itself refuses a changed store.

  Json data;
  // The fault is carried out of the handler because C++ does not allow co_await inside a catch
  // block.
  std::exception_ptr refused;
  try {
    data = unwrapHostedExamAnswer(envelopeOf(result->data), result->status);
  } catch (const HostedExamFault&) {
    refused = std::current_exception();
  }
  if (refused) {
    // The app's own client may have spent the refresh token first: the pair
    // it stored serves (the retry's session read checks whose it is).
    auto checking = store_->readTokens();
    const auto stored = co_await std::move(checking);
    // If A was sent and the store now holds B, the refusal is dropped; if it still holds A, or
    // nothing, the refusal is rethrown.
    if (stored && stored->accessToken != record.accessToken) co_return;
    std::rethrow_exception(refused);
  }
  if (!data.is_object()) throw fault(kInvalidResponse, 502);
  const auto access = filledText(data, "access_token");
  const auto renewed = filledText(data, "refresh_token");
  // Both tokens are required, so a reply with only one of them never replaces half of the stored
  // pair.
  if (!access || !renewed) throw fault(kInvalidRefreshResponse, 502);
  const AuthTokens next{*access, record.deviceId, *renewed};
  // The new access token must name the same user and `sid` as at opening; otherwise the store is
  // left untouched.
  if (!(hostedExamIdentity(next) == identity_)) throw fault(kInvalidRefreshIdentity, 401);

  auto replacing = store_->replaceTokens(record, next);
  const bool replaced = co_await std::move(replacing);
  // After a refused swap, a store that still has the old access token is a conflict (409). Any
  // other content means the record moved on, and the retry's session read decides whether it still
  // fits.
  if (!replaced) {
    auto checking = store_->readTokens();
    const auto stored = co_await std::move(checking);
    if (stored && stored->accessToken == record.accessToken) throw fault(kSessionChanged, 409);
    LogUtils::log(kTag + QStringLiteral("令牌已由其他请求更新"));
    co_return;
  }
  const auto ver = data.find("ver");
  // `ver` is optional and is saved only after a successful swap, so a lost race leaves the stored
  // value alone.
  if (ver != data.end() && ver->is_number_integer()) co_await store_->saveVer(ver->get<qint64>());
  LogUtils::log(kTag + QStringLiteral("访问令牌已刷新"));
}

// Uses the address and user fixed at opening, so building a binding reads no store; the account is
// checked when a callback runs.
HostedExamBinding HostedExamApi::bind(std::optional<QString> displayName, QString subjectId,
                                  std::optional<QString> subjectName, HostedExamBindOptions options) {
  HostedExamContext context(HostedExamContext::Fields{
      .realm = baseUrl_,
      .userId = identity_.userId,
      .displayName = std::move(displayName),
      .subjectId = std::move(subjectId),
      .subjectName = std::move(subjectName),
      .paperId = std::move(options.paperId),
      .sessionId = std::move(options.sessionId),
      .learning = options.learning,
  });
  auto self = shared_from_this();
  HostedExamBinding binding{hostedExamEntryUrl(), std::move(context), nullptr, nullptr};
  // Both callbacks hold `self`, so the object lives at least as long as the binding or a copy of
  // it.
  binding.checkAccount = [self] { return self->assertAccount(); };
  binding.request = [self](HostedExamRequest request, HostedExamCancellation cancellation) {
    return self->request(std::move(request), std::move(cancellation));
  };
  return binding;
}

bool isHostedExamApiBaseUrl(const QString& baseUrl) {
  // The pattern takes https with a lower-case host and optional path segments, without a port, a
  // query or a closing slash. Request paths begin with a slash and are appended as they are.
  static const QRegularExpression pattern(
      QStringLiteral("^https://[a-z0-9]+(?:[.-][a-z0-9]+)*(?:/[a-zA-Z0-9_-]+)*$"));
  // A development build also talks to the dev server on this machine.
  static const QRegularExpression local(QStringLiteral("^http://127\\.0\\.0\\.1:[0-9]{1,5}(?:/[a-zA-Z0-9_-]+)*$"));
  return pattern.match(baseUrl).hasMatch() || (build::kDevMockExam && local.match(baseUrl).hasMatch());
}

QCoro::Task<std::shared_ptr<HostedExamApi>> createHostedExamApi(QString baseUrl) {
  // The full format is tested here, before a transport is built; `open` by itself only refuses a
  // blank address.
  if (!isHostedExamApiBaseUrl(baseUrl)) throw fault(kInvalidApiEnvironment, 0);
  HostedExamDecrypt decrypt = [](const QString& text) { return secureCrypto().decryptResponse(text); };
  HostedExamTransport transport = hostedExamHttpTransport(baseUrl);
  auto opening = HostedExamApi::open(std::move(decrypt), std::move(transport), baseUrl);
  co_return co_await std::move(opening);
}

// Takes the address configured at the moment of the call. The object keeps its own copy, so a
// later change of the setting does not redirect it.
QCoro::Task<std::shared_ptr<HostedExamApi>> createCurrentHostedExamApi() {
  auto creating = createHostedExamApi(ApiEndpointConfig::currentBaseUrl());
  co_return co_await std::move(creating);
}

}  // namespace pellbrook
