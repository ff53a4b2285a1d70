/*
 * Resolves a path to a chain of routes by comparing it segment by segment with the route table.
 * splitLocation() separates the query from the path, and matchRoute() takes a path alone. It tries
 * the shell branches first and then the top-level routes, and matchIn() descends into children,
 * filling one shared RouteMatch as it goes. The chain points into the table, so the table must
 * outlive the match and stay unchanged meanwhile.
 */
#include "ui/navigation/route.h"

#include <QUrlQuery>

#include <span>

namespace pellbrook::nav {
namespace {

// Skipping empty parts makes leading, trailing and doubled slashes irrelevant: "/a//b/" gives "a"
// and "b", and "/" gives no segments.
QStringList segmentsOf(const QString& path) { return path.split(QLatin1Char('/'), Qt::SkipEmptyParts); }

// Tries `routes` in order against the segments from `offset`; fills `match`.
bool matchIn(std::span<const Route> routes, const QStringList& segments, qsizetype offset,
             const QString& prefix, RouteMatch& match) {
  for (const Route& route : routes) {
    const QStringList own = segmentsOf(route.path);
    if (offset + own.size() > segments.size()) continue;
    QMap<QString, QString> params;
    bool ok = true;
    for (qsizetype i = 0; i < own.size() && ok; ++i) {
      const QString& pattern = own[i];
      const QString& actual = segments[offset + i];
      if (pattern.startsWith(QLatin1Char(':'))) {
        params.insert(pattern.mid(1), actual);
      } else {
        ok = pattern == actual;
      }
    }
    if (!ok) continue;
    const qsizetype next = offset + own.size();
    const QString concrete =
        prefix + QLatin1Char('/') + segments.mid(offset, own.size()).join(QLatin1Char('/'));
    // The route is recorded before its children are tried, so the old state is saved here and
    // restored below when they lead nowhere. Without that, a failed route would stay in the chain
    // of a later sibling's match.
    const auto chainSize = match.chain.size();
    const auto savedParams = match.pathParameters;
    match.chain.push_back(&route);
    match.chainPaths.push_back(concrete);
    // A child's parameter replaces a parent's of the same name.
    match.pathParameters.insert(params);
    // A match must use up the whole path. For "/a/7", a route "/a" matches one segment, and its
    // child ":id" takes the other, giving the chain paths "/a" and "/a/7" with id = "7".
    if (next == segments.size()) return true;
    if (!route.children.empty() && matchIn(std::span<const Route>(route.children), segments, next, concrete, match)) return true;
    match.chain.resize(chainSize);
    match.chainPaths.resize(chainSize);
    match.pathParameters = savedParams;
  }
  return false;
}

}  // namespace

std::optional<RouteMatch> matchRoute(const RouteTable& table, const QString& path) {
  const QStringList segments = segmentsOf(path);
  for (int b = 0; b < static_cast<int>(table.branches.size()); ++b) {
    RouteMatch match;
    match.branch = b;
    if (matchIn(std::span<const Route>(&table.branches[b], 1), segments, 0, QString(), match)) return match;
  }
  RouteMatch match;
  if (matchIn(std::span<const Route>(table.routes), segments, 0, QString(), match)) return match;
  return std::nullopt;
}

std::pair<QString, QMap<QString, QString>> splitLocation(const QString& location) {
  const qsizetype q = location.indexOf(QLatin1Char('?'));
  QString path = q < 0 ? location : location.left(q);
  // A location such as "?x=1" has no path of its own and reads as the root.
  if (path.isEmpty()) path = QStringLiteral("/");
  QMap<QString, QString> query;
  if (q >= 0) {
    const QUrlQuery parsed(location.mid(q + 1));
    for (const auto& [key, value] : parsed.queryItems(QUrl::FullyDecoded)) {
      // QMap::insert() would overwrite, so this check is what keeps the first value: "x=1&x=1b"
      // gives "1".
      if (!query.contains(key)) query.insert(key, value);
    }
  }
  return {path, query};
}

}  // namespace pellbrook::nav
