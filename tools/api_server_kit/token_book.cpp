/*
 * Issues access and refresh tokens in pairs and remembers the subject and expiry of each. A token
 * is looked up by its full text in one of two tables, and its contents are not decoded. Reading an
 * access token leaves it in place, while taking a refresh token removes it. Neither lookup checks
 * the time, so an expired grant is still found until forgetExpired() drops it.
 */
#include "api_server_kit/token_book.h"

#include "api_server_kit/api_protocol.h"

#include <iterator>

namespace pellbrook::apiserver {
namespace {

Json grantsToJson(const QHash<QString, TokenBook::Grant>& grants) {
  Json out = Json::object();
  for (auto it = grants.cbegin(); it != grants.cend(); ++it) {
    out[it.key().toStdString()] = Json{{"sub", it->subject.toStdString()}, {"exp", it->expSeconds}};
  }
  return out;
}

QHash<QString, TokenBook::Grant> grantsFromJson(const Json& json) {
  QHash<QString, TokenBook::Grant> grants;
  if (!json.is_object()) return grants;
  for (const auto& [token, grant] : json.items()) {
    // The null defaults make a missing key fail the type test; such an entry is skipped and the
    // rest still load.
    if (!grant.is_object() || !grant.value("sub", Json()).is_string() ||
        !grant.value("exp", Json()).is_number_integer()) {
      continue;
    }
    grants.insert(QString::fromStdString(token),
                  {QString::fromStdString(grant["sub"].get<std::string>()), grant["exp"].get<qint64>()});
  }
  return grants;
}

}  // namespace

TokenBook::Pair TokenBook::issue(const QString& subject, qint64 accessExpSeconds, qint64 refreshExpSeconds,
                                 const Json& claims) {
  Json accessClaims = claims.is_object() ? claims : Json::object();
  Json refreshClaims = accessClaims;
  // Set after the caller's claims are copied, so a claim named "use" cannot replace it.
  accessClaims["use"] = "access";
  refreshClaims["use"] = "refresh";
  Pair pair{protocol::makeJwt(accessExpSeconds, subject, accessClaims),
            protocol::makeJwt(refreshExpSeconds, subject, refreshClaims)};
  access_.insert(pair.accessToken, {subject, accessExpSeconds});
  refresh_.insert(pair.refreshToken, {subject, refreshExpSeconds});
  return pair;
}

std::optional<TokenBook::Grant> TokenBook::access(const QString& token) const {
  const auto found = access_.constFind(token);
  if (token.isEmpty() || found == access_.constEnd()) return std::nullopt;
  return *found;
}

std::optional<TokenBook::Grant> TokenBook::takeRefresh(const QString& token) {
  const auto found = refresh_.find(token);
  if (token.isEmpty() || found == refresh_.end()) return std::nullopt;
  // Copied first, because erasing the entry invalidates the iterator.
  const Grant grant = *found;
  refresh_.erase(found);
  return grant;
}

namespace {
template <typename Predicate>
void removeGrants(QHash<QString, TokenBook::Grant>& grants, Predicate drop) {
  for (auto it = grants.begin(); it != grants.end();) {
    // erase() returns the following entry, which keeps the loop valid while it removes.
    it = drop(it.value()) ? grants.erase(it) : std::next(it);
  }
}
}  // namespace

void TokenBook::forgetExpired(qint64 nowSeconds) {
  for (auto* grants : {&access_, &refresh_}) {
    // A grant expiring at 100 is kept when the time is 100 and dropped at 101.
    removeGrants(*grants, [nowSeconds](const Grant& grant) { return grant.expSeconds < nowSeconds; });
  }
}

Json TokenBook::toJson() const {
  return Json{{"access", grantsToJson(access_)}, {"refresh", grantsToJson(refresh_)}};
}

void TokenBook::load(const Json& json) {
  // Replaces both tables instead of merging; JSON that is not an object leaves them empty.
  access_ = grantsFromJson(json.is_object() ? json.value("access", Json()) : Json());
  refresh_ = grantsFromJson(json.is_object() ? json.value("refresh", Json()) : Json());
}

}  // namespace pellbrook::apiserver
