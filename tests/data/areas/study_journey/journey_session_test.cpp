/*
 * Checks that work for a user runs only with that user's own access token, and that the token
 * stays the same throughout. requireJourneySession compares the expected owner with the session
 * and with the payload inside the token, and returns the token or throws JourneyLoginRequired.
 * withJourneySession reads the session twice before the action and once after it, with a stop
 * check before each of these four steps. The fixture scripts the reads and counts the calls, so
 * the tests can see how far a run got.
 */
#include "data/areas/study_journey/journey_session.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include "data/areas/study_journey/journey_errors.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

// A hand-made token: any header, the given payload text, any signature.
QString tokenWith(const std::string& payload, const char* shape = "h.%1.s") {
  const QByteArray encoded = QByteArray::fromStdString(payload).toBase64(QByteArray::Base64UrlEncoding |
                                                                           QByteArray::OmitTrailingEquals);
  // The Base64url alphabet has no dot, so `shape` alone decides the number of parts, and the
  // payload is the second of them.
  return QString::fromLatin1(shape).arg(QString::fromLatin1(encoded));
}

JourneySession sessionOf(const QString& owner, std::optional<QString> token, bool guest = false) {
  return JourneySession{owner, std::move(token), guest};
}

TEST(JourneySessionTest, OnlyTheOwnersOwnTokenPasses) {
  const QString owner = QStringLiteral("u42");
  const QString good = tokenWith(R"({"sub":"u42","sid":"s1"})");
  struct Case {
    const char* name;
    QString expectedOwner;
    JourneySession session;
    bool passes;
  };
  // A row passes when the owner is neither empty nor "guest", the session is the owner's and not a
  // guest's, and sub is the same text; userid may be absent or null but must otherwise be equal
  // too. The rows with numbers use the owner "42", so that the digits agree and the type alone
  // decides.
  const Case cases[] = {
      {"the owner's token", owner, sessionOf(owner, good), true},
      {"an equal userid", owner, sessionOf(owner, tokenWith(R"({"sub":"u42","userid":"u42"})")), true},
      {"a null userid", owner, sessionOf(owner, tokenWith(R"({"sub":"u42","userid":null})")), true},
      {"two parts", owner, sessionOf(owner, tokenWith(R"({"sub":"u42"})", "h.%1")), true},
      {"four parts", owner, sessionOf(owner, tokenWith(R"({"sub":"u42"})", "h.%1.s.x")), true},
      {"a payload needing two pads", owner, sessionOf(owner, tokenWith(R"({"sub":"u42"} )")), true},
      {"an empty owner", QString(), sessionOf(QString(), good), false},
      {"the guest owner", QStringLiteral("guest"), sessionOf(QStringLiteral("guest"), tokenWith(R"({"sub":"guest"})")), false},
      {"a guest session", owner, sessionOf(owner, good, true), false},
      {"another owner's session", owner, sessionOf(QStringLiteral("u43"), good), false},
      {"no token", owner, sessionOf(owner, std::nullopt), false},
      {"an empty token", owner, sessionOf(owner, QString()), false},
      {"one part", owner, sessionOf(owner, QStringLiteral("opaque")), false},
      {"sub as a number", QStringLiteral("42"), sessionOf(QStringLiteral("42"), tokenWith(R"({"sub":42})")), false},
      {"another sub", owner, sessionOf(owner, tokenWith(R"({"sub":"u43"})")), false},
      {"no sub", owner, sessionOf(owner, tokenWith(R"({"userid":"u42"})")), false},
      {"another userid", owner, sessionOf(owner, tokenWith(R"({"sub":"u42","userid":"u43"})")), false},
      {"a userid as a number", QStringLiteral("42"),
       sessionOf(QStringLiteral("42"), tokenWith(R"({"sub":"42","userid":42})")), false},
      {"a payload that is a list", owner, sessionOf(owner, tokenWith(R"(["u42"])")), false},
      {"a payload that is no JSON", owner, sessionOf(owner, tokenWith("sub=u42")), false},
      {"a payload that is no Base64", owner, sessionOf(owner, QStringLiteral("h.%%%.s")), false},
      {"a payload that is no UTF-8", owner, sessionOf(owner, tokenWith("{\"sub\":\"u\xff\"}")), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.passes) {
      EXPECT_EQ(requireJourneySession(c.expectedOwner, c.session), *c.session.accessToken);
    } else {
      // Each refusal has the same exception type, whether the session or the token is at fault.
      EXPECT_THROW(requireJourneySession(c.expectedOwner, c.session), JourneyLoginRequired);
    }
  }
}

class WithJourneySessionTest : public ::testing::Test {
 protected:
  const QString owner = QStringLiteral("u42");
  // The session each read gives, in turn (the last one repeats).
  std::vector<JourneySession> reads;
  // Also picks the entry of `reads`, so a test that calls run() more than once must set it back to
  // 0.
  int readCount = 0;
  int actionCount = 0;
  int stoppedAt = 0;  // the stop check that answers yes (1 to 4), 0: never
  int stopChecks = 0;

  // Tokens with different sid values belong to the same owner but differ as text, which is what a
  // renewed token looks like here.
  QString token(const char* sid) const {
    return tokenWith(std::string(R"({"sub":"u42","sid":")") + sid + "\"}");
  }

  QCoro::Task<Json> run() {
    JourneySessionProvider provider = [this]() -> QCoro::Task<JourneySession> {
      // `reads` must not be empty, or size() - 1 wraps round. With one entry, the third read takes
      // min(2, 0) = 0 and gets it again.
      const JourneySession session = reads[std::min<std::size_t>(readCount, reads.size() - 1)];
      ++readCount;
      co_return session;
    };
    std::function<QCoro::Task<Json>(QString)> action = [this](QString accessToken) -> QCoro::Task<Json> {
      ++actionCount;
      // Hands the token back as the result, so a test can see which one reached the action.
      co_return Json{{"token", toStd(accessToken)}};
    };
    // The count goes up before it is compared, so the first check is number 1 and a stoppedAt of 0
    // matches none.
    std::function<bool()> stopped = [this] { return ++stopChecks == stoppedAt; };
    return withJourneySession(owner, provider, action, stopped);
  }

  // The message of the state error run() ends with ("" when it succeeds).
  QString outcome() {
    // A successful result is dropped here. Exceptions other than these two pass through and fail
    // the test.
    try {
      test::waitFor(run());
      return {};
    } catch (const JourneyLoginRequired&) {
      return QStringLiteral("login_required");
    } catch (const JourneyStateError& error) {
      return error.message();
    }
  }
};

TEST_F(WithJourneySessionTest, ThreeReadsOfOneTokenRunTheActionWithIt) {
  reads = {sessionOf(owner, token("a"))};
  const Json result = test::waitFor(run());
  EXPECT_EQ(result, Json({{"token", toStd(token("a"))}}));
  EXPECT_EQ(readCount, 3);
  EXPECT_EQ(actionCount, 1);
  EXPECT_EQ(stopChecks, 4);
}

TEST_F(WithJourneySessionTest, EachStopCheckEndsItAndTheActionRunsOnlyBetweenTheThirdAndFourth) {
  struct Case {
    int stoppedAt;
    int reads;
    int actions;
  };
  // The steps run as check 1, read, check 2, read, check 3, action, check 4, read. Stopping at 3
  // therefore leaves two reads and no action; stopping at 4 leaves two reads and one action, whose
  // result is not returned.
  const Case cases[] = {{1, 0, 0}, {2, 1, 0}, {3, 2, 0}, {4, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stoppedAt);
    reads = {sessionOf(owner, token("a"))};
    // The loop reuses one fixture object, so the counters must start again for each case.
    readCount = actionCount = stopChecks = 0;
    stoppedAt = c.stoppedAt;
    EXPECT_EQ(outcome(), QStringLiteral("学习请求已停止"));
    EXPECT_EQ(readCount, c.reads);
    EXPECT_EQ(actionCount, c.actions);
  }
}

TEST_F(WithJourneySessionTest, AChangedTokenOrALostSessionBetweenReadsEndsIt) {
  struct Case {
    const char* name;
    std::vector<JourneySession> reads;
    const char* outcome;
    int actions;
  };
  // With reads a, b the second read already differs and the action does not run. With a, a, b the
  // action has run once, yet the third read still turns the outcome into an error. A changed token
  // asks for a later retry, while a guest session or another owner asks for a login.
  const Case cases[] = {
      {"changed before the call", {sessionOf(owner, token("a")), sessionOf(owner, token("b"))},
       "登录状态正在更新，请稍后重试", 0},
      {"changed during the call",
       {sessionOf(owner, token("a")), sessionOf(owner, token("a")), sessionOf(owner, token("b"))},
       "登录状态正在更新，请稍后重试", 1},
      {"signed out during the call",
       {sessionOf(owner, token("a")), sessionOf(owner, token("a")), sessionOf(owner, token("a"), true)},
       "login_required", 1},
      {"another owner at first", {sessionOf(QStringLiteral("u1"), token("a"))}, "login_required", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reads = c.reads;
    readCount = actionCount = stopChecks = 0;
    EXPECT_EQ(outcome(), QString::fromUtf8(c.outcome));
    EXPECT_EQ(actionCount, c.actions);
  }
}

}  // namespace
}  // namespace pellbrook
