/*
 * Tests the resend countdown for SMS codes without waiting in real time. A fake clock is moved by
 * hand and tick() is called directly, so the remaining seconds must come from the time passed
 * since start() and not from the number of ticks.
 */
#include "ui/pages/auth/sms_countdown.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

#include "core/async/clock.h"

namespace pellbrook {
namespace {

class SmsCountdownTest : public ::testing::Test {
 protected:
  // The countdown member is constructed before this runs, so it has to ask AppClock when it starts
  // and ticks, not when it is created. TearDown removes the fake because the setting is shared
  // beyond this fixture.
  void SetUp() override { AppClock::setForTesting(clock); }
  void TearDown() override { AppClock::setForTesting(nullptr); }

  // One timer tick after `seconds` more seconds have passed.
  void tickAfter(qint64 seconds) {
    clock->advanceSeconds(seconds);
    countdown.tick();
  }

  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  SmsCountdown countdown;
};

TEST_F(SmsCountdownTest, CountsFromSixtyToZero) {
  EXPECT_FALSE(countdown.running());
  EXPECT_EQ(countdown.seconds(), 0);
  countdown.start();
  EXPECT_TRUE(countdown.running());
  EXPECT_EQ(countdown.seconds(), 60);

  struct Step {
    qint64 advance;
    int seconds;
  };
  // Ticks a second apart, then a late tick that skips ahead, then the end.
  const Step steps[] = {{1, 59}, {1, 58}, {0, 58}, {10, 48}, {47, 1}, {1, 0}, {1, 0}};
  for (const Step& s : steps) {
    tickAfter(s.advance);
    EXPECT_EQ(countdown.seconds(), s.seconds) << clock->now().toString().toStdString();
    EXPECT_EQ(countdown.running(), s.seconds > 0);
  }
  EXPECT_EQ(SmsCountdown::sendButtonText(countdown.seconds()), QStringLiteral("发送验证码"));
}

TEST_F(SmsCountdownTest, CancelFreesAtOnceAndLaterTicksStayAtZero) {
  QSignalSpy changed(&countdown, &SmsCountdown::changed);
  countdown.start();
  tickAfter(5);
  ASSERT_EQ(countdown.seconds(), 55);
  countdown.cancel();
  EXPECT_EQ(countdown.seconds(), 0);
  EXPECT_FALSE(countdown.running());
  // A tick after the cancel must not emit either, or the signal count below would be 4.
  tickAfter(1);
  EXPECT_EQ(countdown.seconds(), 0);
  EXPECT_EQ(changed.count(), 3);  // 60, 55, 0
}

TEST_F(SmsCountdownTest, RestartReplacesTheEarlierRun) {
  countdown.start();
  tickAfter(30);
  ASSERT_EQ(countdown.seconds(), 30);
  countdown.start();
  EXPECT_EQ(countdown.seconds(), 60);
  tickAfter(30);
  // The earlier run would have ended here.
  EXPECT_EQ(countdown.seconds(), 30);
  tickAfter(30);
  EXPECT_EQ(countdown.seconds(), 0);
}

TEST_F(SmsCountdownTest, AClockSetBackwardsAddsNoTime) {
  countdown.start();
  // The elapsed time is negative here; without a limit the display would jump to 180.
  tickAfter(-120);
  EXPECT_EQ(countdown.seconds(), 60);
}

TEST(SmsCountdownTextTest, ButtonText) {
  struct Case {
    int seconds;
    const char* text;
  };
  for (const Case& c : {Case{60, "60秒"}, Case{59, "59秒"}, Case{1, "1秒"}, Case{0, "发送验证码"}, Case{-1, "发送验证码"}}) {
    EXPECT_EQ(SmsCountdown::sendButtonText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
  }
}

}  // namespace
}  // namespace pellbrook
