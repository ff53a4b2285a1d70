#include "services/update/update_job_status.h"

#include <gtest/gtest.h>

namespace pellbrook {
namespace {

TEST(UpdateJobStatusTest, ReadsTheRecordTheUpdaterWrites) {
  const auto record = parseUpdateJobStatus(R"({"state":"failed","message":"Cannot copy file: 找不到文件。","exitCode":1})");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->state, QStringLiteral("failed"));
  EXPECT_EQ(record->message, QStringLiteral("Cannot copy file: 找不到文件。"));
}

// An older updater on a Chinese Windows wrote its system texts in GBK: the
// state still counts, and the message shows what can be shown.
TEST(UpdateJobStatusTest, AMessageInTheAnsiCodePageStillGivesTheState) {
  const auto record = parseUpdateJobStatus(
      "{\"state\":\"succeeded\",\"message\":\"\xD5\xD2\xB2\xBB\xB5\xBD\xCE\xC4\xBC\xFE\",\"exitCode\":0}");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->state, QStringLiteral("succeeded"));
  EXPECT_TRUE(record->message.contains(QChar(0xFFFD)));
}

TEST(UpdateJobStatusTest, AnythingButOneObjectWithinTheLimitsIsNoRecord) {
  EXPECT_FALSE(parseUpdateJobStatus("{not json"));
  EXPECT_FALSE(parseUpdateJobStatus("[\"ready\"]"));
  EXPECT_FALSE(parseUpdateJobStatus(QByteArray(100000, '[') + QByteArray(100000, ']')));
  const QByteArray padded = R"({"state":"ready","message":")" + QByteArray(70 * 1024, 'x') + R"("})";
  EXPECT_FALSE(parseUpdateJobStatus(padded));
  const auto odd = parseUpdateJobStatus(R"({"state":7,"message":null})");
  ASSERT_TRUE(odd);
  EXPECT_TRUE(odd->state.isEmpty());
}

}  // namespace
}  // namespace pellbrook
