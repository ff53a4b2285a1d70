#pragma once

#include <QUrl>

#include <memory>

#include "core/state/provider.h"

namespace pellbrook {

// Opening a link outside the app: http and https links in the system browser,
// other schemes in the application registered for them.
class ExternalLinkOpener {
 public:
  virtual ~ExternalLinkOpener() = default;
  // Whether the link can be handed to the system at all.
  virtual bool canOpen(const QUrl& url) const;
  // Hands the link over; false when the system could not open it.
  virtual bool open(const QUrl& url);
};

// The opener pages use; tests put a recording one in its place.
inline const state::Provider<std::shared_ptr<ExternalLinkOpener>> externalLinkOpenerProvider(
    [](state::Ref&) { return std::make_shared<ExternalLinkOpener>(); }, QStringLiteral("externalLinkOpenerProvider"));

}  // namespace pellbrook
