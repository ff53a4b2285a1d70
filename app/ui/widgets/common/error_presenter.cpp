/*
 * Passes error texts to the shared wording functions and returns their results in forms QML can
 * read.
 */
#include "ui/widgets/common/error_presenter.h"

#include "utils/friendly_error.h"

namespace pellbrook {

QString ErrorPresenter::friendlyMessage(const QString& errorText, const QString& fallback) const {
  // An empty fallback, which is also what QML gets by omitting it, selects the default one.
  return friendlyErrorMessage(errorText, fallback.isEmpty() ? kDefaultErrorFallback : fallback);
}

QVariantMap ErrorPresenter::viewInfo(const QString& errorText, const QString& title) const {
  const ErrorViewInfo info = errorViewInfo(errorText, title);
  return {{QStringLiteral("icon"), info.icon},
          {QStringLiteral("color"), info.color},
          {QStringLiteral("title"), info.title},
          {QStringLiteral("message"), info.message}};
}

}  // namespace pellbrook
