/*
 * Sends study journey requests through StudyJourneyApi to a dev server, first as a registered
 * member, then as a guest. SetUp() logs in and loads the stored session into a member that the
 * client's callback copies from, so a test changes who is asking by replacing or editing it. ask()
 * builds a request from that session and waits for the reply.
 */
#include <gtest/gtest.h>

#include "data/areas/study_journey/journey_errors.h"
#include "data/api/jwt_claims.h"
#include "data/areas/study_journey/study_journey_api.h"
#include "support/dev_server_fixture.h"

namespace pellbrook {
namespace {

const std::string kSoftware = "b2ed38d519d9404db3f88ab8e58f1fa4";

// The study journey through its own client, with a member's token and a guest's.
class StudyJourneyRoutesTest : public test::DevServerTest {
 protected:
  void SetUp() override {
    DevServerTest::SetUp();
    registerAccount(QStringLiteral("13800138000"), QStringLiteral("secret-1"));
    // The tokens must be kept before readStoredSession(), which starts from the stored access
    // token.
    keepTokens(login(QStringLiteral("13800138000"), QStringLiteral("secret-1")), false);
    readStoredSession();
    EXPECT_FALSE(session.guest);
    StudyJourneyApiOptions options;
    options.baseUrl = devServer->baseUrl();
    // Captures the fixture, not a session value, so a later change to session reaches the client
    // without rebuilding it.
    api = std::make_unique<StudyJourneyApi>([this]() -> QCoro::Task<JourneySession> {
      const JourneySession current = session;  // a copy: co_return would move from the member
      co_return current;
    }, options);
  }
  void TearDown() override {
    // The client goes before the base fixture is torn down, as it was built on devServer's
    // address.
    api.reset();
    DevServerTest::TearDown();
  }

  // The stored session, for the owner its token names.
  void readStoredSession() {
    const auto token = storedAccessToken();
    // Ends only this helper on failure; without it the next line would dereference an empty token.
    ASSERT_TRUE(token);
    const QString owner = toQString((*jwtPayload(*token))["sub"].get<std::string>());
    session = test::waitFor(storedJourneySession(owner));
    EXPECT_EQ(session.accessToken, token);
  }

  // Without a course the request goes to "software". The expected owner is read from session at
  // each call, so it follows a change of user.
  Json ask(const char* id, const char* path, Json body = Json::object(), const JourneyCourse* course = nullptr) {
    Json data{{"requestId", id}, {"path", path}, {"expectedOwner", toStd(session.ownerKey)}, {"body", std::move(body)}};
    const JourneyRequest request = JourneyRequest::parse(data, course ? *course : *findJourneyCourse("software"));
    return test::waitFor(api->request(request));
  }

  JourneySession session;
  std::unique_ptr<StudyJourneyApi> api;
};

TEST_F(StudyJourneyRoutesTest, AMemberBootstrapsReadsALessonAndSendsEvents) {
  const Json bootstrap = ask("b1", "bootstrap");
  EXPECT_EQ(bootstrap["userId"], toStd(session.ownerKey));
  EXPECT_EQ(bootstrap["subjectId"], kSoftware);
  EXPECT_EQ(bootstrap["syncCursor"], "0");
  EXPECT_EQ(bootstrap["progress"]["completed"], Json::array());

  const Json content = ask("c1", "content", Json{{"version", 7}});
  EXPECT_EQ(content["contentId"], "software");
  EXPECT_EQ(ask("h1", "home")["items"].size(), content["lessons"].size());
  const Json lesson = ask("l1", "lessons/intro");
  EXPECT_EQ(lesson["name"], "intro");
  EXPECT_EQ(lesson["route"], "lessons/intro");

  const Json events{{"deviceId", "device-0001"},
                    {"events", Json::array({Json{{"type", "lesson_completed"}, {"lessonId", "intro"}},
                                            Json{{"type", "lesson_completed"}, {"lessonId", "intro"}}})}};
  const Json accepted = ask("e1", "events/batch", events);
  // Both copies of the event are accepted and the cursor moves from "0" to "2", yet the completed
  // list holds "intro" once.
  EXPECT_EQ(accepted["accepted"], 2);
  const Json again = ask("b2", "bootstrap");
  EXPECT_EQ(again["syncCursor"], "2");
  EXPECT_EQ(again["progress"]["completed"], Json::array({"intro"})) << "a lesson counts once";
}

TEST_F(StudyJourneyRoutesTest, ASubjectWithoutJourneyIsClosedAndAGuestMustLogIn) {
  // A course the registry does not know, sent as if it had one.
  JourneyCourse unknown = *findJourneyCourse("software");
  unknown.subjectId = QStringLiteral("00000000000000000000000000000000");
  // A try block rather than EXPECT_THROW, because the message is checked too.
  try {
    ask("x1", "home", Json::object(), &unknown);
    ADD_FAILURE() << "an unknown subject was served";
  } catch (const JourneyCourseUnavailable& error) {
    EXPECT_TRUE(error.message().contains(QStringLiteral("暂未开放学习旅程"))) << error.message().toStdString();
  }

  signInGuest("device-guest");
  readStoredSession();
  EXPECT_TRUE(session.guest);
  const auto homeRequests = [this] { return console.filter(QStringLiteral("GET /v1/study-journey/home")).size(); };
  // The x1 request may have logged a home line already, so later checks compare with this count,
  // not zero.
  const qsizetype before = homeRequests();
  EXPECT_THROW(ask("g1", "home"), JourneyLoginRequired);
  EXPECT_EQ(homeRequests(), before) << "a guest session never calls";
  // The server refuses a guest's token too, whatever the app believes of it.
  session.guest = false;
  EXPECT_THROW(ask("g2", "home"), JourneyLoginRequired);
  // Both refusals throw the same type; the count tells them apart: unchanged for g1, one more for
  // g2.
  EXPECT_EQ(homeRequests(), before + 1);
}

}  // namespace
}  // namespace pellbrook
