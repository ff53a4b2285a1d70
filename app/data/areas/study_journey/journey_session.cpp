/*
 * Runs a server action under one owner's access token and hands out the result only if the session
 * held throughout. The session is read and checked twice before the action and once after it, and
 * all three reads must give the same token. Between these steps the stop test is asked again,
 * since each wait may outlast the caller's interest.
 */
#include "data/areas/study_journey/journey_session.h"

#include "core/study_journey/journey_errors.h"
#include "data/api/jwt_claims.h"
#include "data/storage/secure_storage_service.h"

namespace pellbrook {

namespace {

void throwWhenStopped(const std::function<bool()>& stopped) {
  // An empty function means that the work cannot be stopped.
  if (stopped && stopped()) throw JourneyStateError(journey_texts::kStopped);
}

QCoro::Task<QString> checkedToken(QString expectedOwner, JourneySessionProvider provider) {
  auto reading = provider();
  const JourneySession session = co_await std::move(reading);
  co_return requireJourneySession(expectedOwner, session);
}

}  // namespace

// The owner key is passed through as given; only the token and the guest mark come from storage,
// in two separate waits.
QCoro::Task<JourneySession> storedJourneySession(QString ownerKey) {
  auto readingToken = SecureStorageService::getAccessToken();
  std::optional<QString> token = co_await std::move(readingToken);
  auto readingGuest = SecureStorageService::isGuest();
  const bool guest = co_await std::move(readingGuest);
  co_return JourneySession{std::move(ownerKey), std::move(token), guest};
}

QString requireJourneySession(const QString& expectedOwner, const JourneySession& session) {
  if (expectedOwner.isEmpty() || expectedOwner == QLatin1String("guest")) throw JourneyLoginRequired();
  if (session.guest || session.ownerKey != expectedOwner) throw JourneyLoginRequired();
  if (!session.accessToken || session.accessToken->isEmpty()) throw JourneyLoginRequired();
  const QString& token = *session.accessToken;
  if (!token.contains(QLatin1Char('.'))) throw JourneyLoginRequired();
  // The claims are the second dot-separated part: "a.b.c" gives "b".
  const auto claims = jwtPartJson(token.section(QLatin1Char('.'), 1, 1));
  if (!claims || !claims->is_object()) throw JourneyLoginRequired();
  // Compared as JSON strings, so a numeric claim never equals the owner.
  const Json owner(toStd(expectedOwner));
  const auto sub = claims->find("sub");
  if (sub == claims->end() || *sub != owner) throw JourneyLoginRequired();
  const auto userid = claims->find("userid");
  // An absent or null "userid" is accepted, but one that is present must agree with "sub".
  if (userid != claims->end() && !userid->is_null() && *userid != owner) throw JourneyLoginRequired();
  return token;
}

QCoro::Task<Json> withJourneySession(QString expectedOwner, JourneySessionProvider provider,
                                     std::function<QCoro::Task<Json>(QString accessToken)> action,
                                     std::function<bool()> stopped) {
  throwWhenStopped(stopped);
  auto first = checkedToken(expectedOwner, provider);
  const QString token = co_await std::move(first);
  throwWhenStopped(stopped);
  auto second = checkedToken(expectedOwner, provider);
  const QString again = co_await std::move(second);
  // A different token means that the session changed between the two reads, so the action is not
  // started.
  if (again != token) throw JourneyStateError(journey_texts::kSessionChanging);
  throwWhenStopped(stopped);
  auto calling = action(token);
  Json result = co_await std::move(calling);
  throwWhenStopped(stopped);
  auto third = checkedToken(expectedOwner, provider);
  const QString after = co_await std::move(third);
  // The action has already run by now: this error withholds its result but does not mean that the
  // server did nothing.
  if (after != token) throw JourneyStateError(journey_texts::kSessionChanging);
  co_return result;
}

}  // namespace pellbrook
