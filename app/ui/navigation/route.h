#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace pellbrook::nav {

// What a page builder sees: the location, its path and query parameters, and
// the `extra` object the navigating page passed along (invalid when absent).
struct RouteState {
  QString location;  // path and query as requested
  QString path;
  QMap<QString, QString> pathParameters;
  QMap<QString, QString> queryParameters;
  QVariant extra;

  QString param(const QString& name) const { return pathParameters.value(name); }
  std::optional<QString> query(const QString& name) const {
    auto it = queryParameters.find(name);
    return it == queryParameters.end() ? std::nullopt : std::optional<QString>(*it);
  }
};

// A page to show: its type (the name of its QML component) and its arguments.
struct PageSpec {
  QString page;
  QVariantMap arguments;
  bool operator==(const PageSpec&) const = default;
};

// Thrown by a builder that cannot build its page from the state it got (an
// `extra` of the wrong type): the app-wide error page takes its place.
class RouteBuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using PageBuilder = std::function<PageSpec(const RouteState&)>;

// One entry of the route table. A top-level path starts with "/"; a child path
// does not and is appended to its parent's after a "/". A segment starting with
// ":" is a path parameter matching exactly one segment.
struct Route {
  QString path;
  PageBuilder build;
  std::optional<QString> redirectTo;  // a redirect drops the requested query
  std::vector<Route> children;

  static Route page(QString path, PageBuilder build, std::vector<Route> children = {}) {
    return Route{std::move(path), std::move(build), std::nullopt, std::move(children)};
  }
  static Route redirect(QString path, QString target) {
    return Route{std::move(path), nullptr, std::move(target), {}};
  }
};

// The app's table: one shell over indexed branches, then the top-level routes
// in the order they are tried.
struct RouteTable {
  std::vector<Route> branches;  // branch i: its root route (children pushed inside it)
  std::vector<Route> routes;
  QString initialLocation = QStringLiteral("/home");
  int preloadedBranch = -1;
};

// A matched location: the chain of routes from the top-level one to the leaf,
// the shell branch it lies in (-1 outside the shell), and the parameters.
struct RouteMatch {
  std::vector<const Route*> chain;
  std::vector<QString> chainPaths;  // the concrete path of each chain element
  int branch = -1;
  QMap<QString, QString> pathParameters;
  const Route& leaf() const { return *chain.back(); }
};

std::optional<RouteMatch> matchRoute(const RouteTable& table, const QString& path);

// Splits "/a/b?x=1&y=2" into its path and query parameters (percent-decoded;
// the first value of a repeated key wins).
std::pair<QString, QMap<QString, QString>> splitLocation(const QString& location);

}  // namespace pellbrook::nav
