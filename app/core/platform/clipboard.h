#pragma once

#include <QString>

#include <memory>

#include "core/state/provider.h"

namespace pellbrook {

// The system clipboard as pages use it: copying a text for the user to paste.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void setText(const QString& text);
};

// The clipboard pages use; tests put a recording one in its place
// (tests/support/recording_platform.h).
inline const state::Provider<std::shared_ptr<Clipboard>> clipboardProvider(
    [](state::Ref&) { return std::make_shared<Clipboard>(); }, QStringLiteral("clipboardProvider"));

}  // namespace pellbrook
