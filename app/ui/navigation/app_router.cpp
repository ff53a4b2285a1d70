#include "ui/navigation/app_router.h"

namespace pellbrook {

AppRouter::AppRouter(QString initialLocation) : location_(std::move(initialLocation)) {}

QString AppRouter::path() const {
  const qsizetype q = location_.indexOf(QLatin1Char('?'));
  return q < 0 ? location_ : location_.left(q);
}

void AppRouter::go(const QString& location) {
  if (disposed_ || location == location_) return;
  location_ = location;
  emit locationChanged();
}

void AppRouter::dispose() { disposed_ = true; }

std::shared_ptr<AppRouter> createRouter() { return std::make_shared<AppRouter>(); }

}  // namespace pellbrook
