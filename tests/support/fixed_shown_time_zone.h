#pragma once

#include <QByteArray>
#include <QTimeZone>

#include "core/time/shown_time.h"

namespace pellbrook::test {

// While it lives, times are shown in `zone` (an IANA id), whatever the
// machine's own zone; the device's zone comes back when it goes.
class FixedShownTimeZone {
 public:
  explicit FixedShownTimeZone(const char* zone) { set(zone); }
  ~FixedShownTimeZone() { setShownTimeZoneForTesting(std::nullopt); }
  FixedShownTimeZone(const FixedShownTimeZone&) = delete;
  FixedShownTimeZone& operator=(const FixedShownTimeZone&) = delete;
  void set(const char* zone) { setShownTimeZoneForTesting(QTimeZone(QByteArray(zone))); }
};

}  // namespace pellbrook::test
