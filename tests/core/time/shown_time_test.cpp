// Displayed times: a server text is read in the zone it states (a text without
// one in the zone its writer means) and shown in the device's local zone.
#include "core/time/shown_time.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace pellbrook {
namespace {

class ShownTimeTest : public ::testing::Test {
 protected:
  // The fixed zone is shared by the whole process, so it is cleared here to keep it from leaking
  // into the next test.
  void TearDown() override { setShownTimeZoneForTesting(std::nullopt); }
};

QTimeZone shownTimeZoneNamed(const char* id) { return QTimeZone(QByteArray(id)); }

TEST_F(ShownTimeTest, AServerTimeIsShownInTheDevicesZone) {
  using enum UnzonedTime;
  struct Case {
    const char* what;
    const char* text;
    // Applies only to a text that states no zone of its own.
    UnzonedTime unzoned;
    const char* shownIn;
    const char* expected;  // "MM-dd HH:mm"; "" when the text does not read
  };
  // The service zone is eight hours ahead of UTC, so 06:53 there is 22:53 UTC on the day before,
  // and 17:53 in New York in winter. Seconds are cut off, not rounded: 22:53:59.999 still shows
  // minute 53. A day alone is not converted, since midnight of 05-01 in the service zone would
  // otherwise show as 04-30 in New York.
  const Case cases[] = {
      // One minute as the ledger (with its offset) and the wall (without) write it.
      {"an offset, shown in UTC", "2024-12-18T06:53:00+08:00", kServiceZone, "UTC", "12-17 22:53"},
      {"no zone from the server, shown in UTC", "2024-12-18T06:53:00", kServiceZone, "UTC", "12-17 22:53"},
      {"a blank for the T", "2024-12-18 06:53:00", kServiceZone, "UTC", "12-17 22:53"},
      {"the same minute in Shanghai", "2024-12-18T06:53:00+08:00", kServiceZone, "Asia/Shanghai", "12-18 06:53"},
      {"no zone, shown in Shanghai", "2024-12-18 06:53", kServiceZone, "Asia/Shanghai", "12-18 06:53"},
      {"in New York (winter)", "2024-12-18T06:53:00+0800", kServiceZone, "America/New_York", "12-17 17:53"},
      {"in New York (summer)", "2024-07-01T12:00:00Z", kServiceZone, "America/New_York", "07-01 08:00"},
      {"UTC stated", "2024-12-17T22:53:59.999Z", kServiceZone, "Asia/Shanghai", "12-18 06:53"},
      {"a fraction and a short offset", "2024-12-17T17:53:00.5-05", kServiceZone, "UTC", "12-17 22:53"},
      {"the app's own text comes back as written", "2024-12-17T22:53:00.000", kDeviceLocal, "UTC", "12-17 22:53"},
      {"the app's own text in Shanghai", "2024-12-17T22:53:00", kDeviceLocal, "Asia/Shanghai", "12-17 22:53"},
      {"a stated zone wins over the writer's", "2024-12-17T22:53:00Z", kDeviceLocal, "Asia/Shanghai", "12-18 06:53"},
      {"a day alone stays that day", "2024-05-01", kServiceZone, "America/New_York", "05-01 00:00"},
      {"a day alone in the east", "2024-05-01", kServiceZone, "Asia/Tokyo", "05-01 00:00"},
      {"surrounding blanks", "  2024-12-18T06:53:00+08:00 ", kServiceZone, "UTC", "12-17 22:53"},
      {"not a time", "昨天", kServiceZone, "UTC", ""},
      {"empty", "", kServiceZone, "UTC", ""},
      {"a month 13", "2024-13-01T00:00:00", kServiceZone, "UTC", ""},
      {"hour 25", "2024-12-01T25:00:00", kServiceZone, "UTC", ""},
      {"a day with a zone", "2024-12-01Z", kServiceZone, "UTC", ""},
      {"an offset beyond any zone", "2024-12-01T10:00:00+23:00", kServiceZone, "UTC", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set again for each row, because the rows differ in the zone they are shown in.
    setShownTimeZoneForTesting(shownTimeZoneNamed(c.shownIn));
    EXPECT_EQ(shownServerTime(QString::fromUtf8(c.text), QStringLiteral("MM-dd HH:mm"), c.unzoned),
              QString::fromUtf8(c.expected));
    // An empty expected text marks a row that must not parse, so the reader has to return no value
    // exactly where the formatter returns an empty string.
    EXPECT_EQ(readServerTime(QString::fromUtf8(c.text), c.unzoned).has_value(), *c.expected != '\0');
  }
}

TEST_F(ShownTimeTest, AMomentIsShownInTheFixedZoneOrTheDevicesOwn) {
  const QDateTime moment(QDate(2024, 12, 17), QTime(22, 53), QTimeZone::utc());
  setShownTimeZoneForTesting(shownTimeZoneNamed("Asia/Shanghai"));
  EXPECT_EQ(shownTime(moment, QStringLiteral("yyyy-MM-dd HH:mm")), "2024-12-18 06:53");
  EXPECT_EQ(shownTime(QDateTime(), QStringLiteral("yyyy-MM-dd HH:mm")), "") << "no moment, no text";
  // The last argument is the fallback, shown in place of a text that cannot be read.
  EXPECT_EQ(shownServerTime(u"不是时间", QStringLiteral("yyyy"), UnzonedTime::kServiceZone, QStringLiteral("不是时间")),
            "不是时间");

  // Without a fixed zone: the device's, as the C library knows it.
  setShownTimeZoneForTesting(std::nullopt);
  const QByteArray before = qgetenv("TZ");
  // qgetenv gives an empty array both for an unset variable and for an empty one, so this flag is
  // needed to restore the right state.
  const bool hadTz = qEnvironmentVariableIsSet("TZ");
  qputenv("TZ", "America/New_York");
  // Makes the C library take up the changed TZ variable.
  tzset();
  EXPECT_EQ(shownTime(moment, QStringLiteral("MM-dd HH:mm")), "12-17 17:53");
  EXPECT_EQ(shownServerTime(u"2024-12-18 06:53:00", QStringLiteral("MM-dd HH:mm"), UnzonedTime::kServiceZone),
            "12-17 17:53");
  // The same text as above with a different writer: read as device local it needs no conversion
  // and stays 06:53.
  EXPECT_EQ(shownServerTime(u"2024-12-18 06:53:00", QStringLiteral("MM-dd HH:mm"), UnzonedTime::kDeviceLocal),
            "12-18 06:53");
  // The checks above are EXPECTs, which carry on after a failure, so the environment is put back
  // even when one of them fails.
  if (hadTz) qputenv("TZ", before);
  else qunsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace pellbrook
