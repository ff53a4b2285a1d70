/*
 * Tests the flashcard service from its JSON records up to its HTTP calls. The record tests vary
 * one field at a time from a complete card or statistics object. The service tests point a real
 * client at a local server with scripted replies, then look at the requests recorded there or at
 * the kind of failure the caller gets. Three kinds are told apart: a reply refused by the call's
 * own rule, a record of the wrong shape, and an HTTP or time-out error.
 */
#include "data/areas/srs/srs_api_service.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "core/errors/api_error.h"
#include "core/errors/app_error.h"
#include "core/json/json_fields.h"
#include "support/static_file_server.h"
#include "support/test_api_server.h"
#include "support/wait.h"
#include "utils/friendly_error.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

// The complete card the cases start from. Each failing case spoils it in one place, so the failure
// can only come from that place.
Json cardJson() {
  return Json{{"id", "c1"},        {"deckId", "deck_1"},   {"front", "中国最长的河流是？"},
              {"back", "长江"},    {"imageUrl", "https://img.example/c1.png"},
              {"createdAt", "2026-01-02T03:04:05Z"}};
}

// Six different values, so that two fields read the wrong way round would show in the comparison.
Json statsJson() {
  return Json{{"todayStudyCount", 12}, {"todayStudyTime", 25},  {"pendingReviewCount", 3},
              {"newCardCount", 40},    {"totalStudyCount", 300}, {"streakDays", 6}};
}

// Works on its own copy, since the object comes in by value. A key that exists is replaced and one
// that does not is added; passing nullptr as the value stores a JSON null, which is not the same
// as a missing key.
Json with(Json object, const char* key, Json value) {
  object[key] = std::move(value);
  return object;
}

// Erasing a key that is not there does nothing, so a misspelt key would hand back the complete
// record.
Json without(Json object, const char* key) {
  object.erase(key);
  return object;
}

TEST(SrsRecordsTest, ACardNeedsItsFiveTextsAndAnIsoDateAndTakesAnImageOrNull) {
  struct Case {
    const char* what;
    Json json;
    // Whether fromJson accepts the record. If not, it has to throw JsonFieldError instead of
    // filling in a default.
    bool reads;
  };
  const Case cases[] = {
      {"complete", cardJson(), true},
      {"null image", with(cardJson(), "imageUrl", nullptr), true},
      {"no image", without(cardJson(), "imageUrl"), true},
      {"fractions of a second", with(cardJson(), "createdAt", "2026-01-02T03:04:05.678+08:00"), true},
      {"missing id", without(cardJson(), "id"), false},
      {"missing deck", without(cardJson(), "deckId"), false},
      {"missing back", without(cardJson(), "back"), false},
      {"missing date", without(cardJson(), "createdAt"), false},
      {"null front", with(cardJson(), "front", nullptr), false},
      {"numeric id", with(cardJson(), "id", 7), false},
      {"image of the wrong kind", with(cardJson(), "imageUrl", 5), false},
      {"a date that does not parse", with(cardJson(), "createdAt", "昨天"), false},
      {"a date of the wrong kind", with(cardJson(), "createdAt", 1767322800), false},
      {"not an object", Json::array({cardJson()}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.reads) {
      const SrsCard card = SrsCard::fromJson(c.json);
      EXPECT_EQ(card.id, "c1");
      EXPECT_EQ(card.back, QStringLiteral("长江"));
      EXPECT_TRUE(card.createdAt.isValid());
      // Compared as cards and not as JSON: the rows write the image as text, null or nothing and
      // the date in two forms, and toJson need not repeat the form it was read from.
      EXPECT_EQ(SrsCard::fromJson(card.toJson()), card);
    } else {
      EXPECT_THROW(SrsCard::fromJson(c.json), JsonFieldError);
    }
  }
  // A null image is read as no image at all, not as an empty text.
  const SrsCard plain = SrsCard::fromJson(with(cardJson(), "imageUrl", nullptr));
  EXPECT_FALSE(plain.imageUrl.has_value());
  EXPECT_EQ(SrsCard::fromJson(cardJson()).imageUrl, QStringLiteral("https://img.example/c1.png"));
  // Compared as an instant in milliseconds, so it does not matter which time zone the parsed date
  // is held in.
  EXPECT_EQ(SrsCard::fromJson(cardJson()).createdAt.toMSecsSinceEpoch(),
            QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc()).toMSecsSinceEpoch());
}

TEST(SrsRecordsTest, StatisticsNeedAllSixIntegers) {
  const SrsUserStats read = SrsUserStats::fromJson(statsJson());
  EXPECT_EQ(read, (SrsUserStats{12, 25, 3, 40, 300, 6}));
  // JSON objects compare without regard to key order, but a missing or additional key in the
  // output would fail here.
  EXPECT_EQ(read.toJson(), statsJson());
  struct Case {
    const char* what;
    Json json;
  };
  // Numbers are not converted: 2.5 is not cut to 2 and the text "3" is not read as 3.
  const Case failing[] = {
      {"missing streakDays", without(statsJson(), "streakDays")},
      {"missing todayStudyCount", without(statsJson(), "todayStudyCount")},
      {"null newCardCount", with(statsJson(), "newCardCount", nullptr)},
      {"a fraction", with(statsJson(), "todayStudyTime", 2.5)},
      {"a number as text", with(statsJson(), "pendingReviewCount", "3")},
      {"not an object", Json::array()},
  };
  for (const Case& c : failing) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(SrsUserStats::fromJson(c.json), JsonFieldError);
  }
}

TEST(SrsRecordsTest, RecommendedDecksHaveFixedIdsFromTheirTitles) {
  // The expected ids are written out instead of computed here, so a change to the hash, or to how
  // the title is fed into it, shows up as a different id for the same deck.
  EXPECT_EQ(srsDeckIdOfTitle(QStringLiteral("中国地理")), "deck_3913008353");
  EXPECT_EQ(srsDeckIdOfTitle(QStringLiteral("上海地理")), "deck_1789807471");
  // FNV-1a's offset basis for nothing at all.
  EXPECT_EQ(srsDeckIdOfTitle(QString()), "deck_2166136261");
}

class SrsApiServiceTest : public ::testing::Test {
 protected:
  // The service sends no authorization header, so the test server must not insist on one.
  void SetUp() override { server.setRequireAuth(false); }

  test::TestApiServer server;
  // Declared after the server because its initializer asks the server for its address, and members
  // are initialized in order of declaration.
  SrsApiService api{server.baseUrl()};
};

TEST_F(SrsApiServiceTest, RequestsCarryTheirQueryAndPlainJsonWithoutToken) {
  server.replyJson("GET", "/v1/srs/review-cards", Json{{"success", true}, {"cards", Json::array()}}, 200, false);
  server.replyJson("GET", "/v1/srs/new-cards", Json{{"success", true}, {"data", Json::array()}}, 200, false);
  server.replyJson("POST", "/v1/srs/study-logs/batch", Json{{"success", true}}, 200, false);

  // The space and the ampersand need escaping. Left bare, "&x" would start a second parameter and
  // cut the deck id short.
  test::waitFor(api.getReviewCards(QStringLiteral("deck 1&x")));
  test::waitFor(api.getNewCards(QStringLiteral("default")));
  // The second log has a study time of 0, which must still be sent and not be left out as if it
  // were unset.
  test::waitFor(api.submitStudyLogs({{QStringLiteral("c1"), 4, 7}, {QStringLiteral("c2"), 1, 0}}));

  struct Case {
    const char* path;
    const char* method;
    // The values are unescaped text. The calls above pass no count, so the "20" in the rows is
    // what the service sends by itself.
    std::vector<std::pair<const char*, QString>> query;
  };
  const Case cases[] = {
      {"/v1/srs/review-cards", "GET", {{"deckId", QStringLiteral("deck 1&x")}, {"pageSize", "20"}}},
      {"/v1/srs/new-cards", "GET", {{"deckId", QStringLiteral("default")}, {"limit", "20"}}},
      {"/v1/srs/study-logs/batch", "POST", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto requests = server.requests(QString::fromLatin1(c.path));
    // An assertion, because front() below needs an entry. It also shows that one call makes
    // exactly one request.
    ASSERT_EQ(requests.size(), 1);
    const RecordedRequest& r = requests.front();
    EXPECT_EQ(r.method, QString::fromLatin1(c.method));
    // The number of parameters is checked as well as their values, so one that is not in the table
    // fails too.
    EXPECT_EQ(r.query.queryItems().size(), static_cast<int>(c.query.size()));
    for (const auto& [key, value] : c.query) {
      EXPECT_EQ(r.query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded), value) << key;
    }
    EXPECT_TRUE(r.header("content-type").startsWith(QStringLiteral("application/json")));
    EXPECT_FALSE(r.hasHeader("authorization"));
    EXPECT_FALSE(r.encrypted);
  }
  const Json expected{{"logs", Json::array({Json{{"cardId", "c1"}, {"rating", 4}, {"studyTime", 7}},
                                            Json{{"cardId", "c2"}, {"rating", 1}, {"studyTime", 0}}})}};
  // The whole body is compared, so the list has to sit under "logs", in the order given and with
  // no other fields.
  EXPECT_EQ(server.requests(QStringLiteral("/v1/srs/study-logs/batch")).front().body, expected);
}

// What each call takes as success, and how it fails otherwise.
TEST_F(SrsApiServiceTest, EachCallSucceedsOnlyByItsOwnRule) {
  using Call = std::function<void(SrsApiService&)>;
  // Each Call also checks what it gets back, so an Ok row needs the right result and not merely
  // the absence of an exception.
  const Call review = [](SrsApiService& a) { EXPECT_EQ(test::waitFor(a.getReviewCards("d")).size(), 1u); };
  const Call fresh = [](SrsApiService& a) { EXPECT_EQ(test::waitFor(a.getNewCards("d")).size(), 1u); };
  const Call stats = [](SrsApiService& a) { EXPECT_EQ(test::waitFor(a.getUserStats()).streakDays, 6); };
  const Call submit = [](SrsApiService& a) { test::waitFor(a.submitStudyLogs({{QStringLiteral("c1"), 3, 2}})); };
  const Json cards = Json::array({cardJson()});
  // Refused is a ServiceError with the call's fixed text, BadShape a JsonFieldError from reading a
  // record, and HttpError an ApiError that carries the status.
  enum class Outcome { Ok, Refused, BadShape, HttpError };
  struct Case {
    const char* what;
    const char* method;
    const char* path;
    ScriptedReply reply;
    Call call;
    Outcome outcome;
    const char* failure;  // the refusal's text
  };
  // The calls differ in where they look and what they accept. Review cards are read from "cards",
  // new cards and statistics from "data". Success must be a JSON true, so the text "true" is
  // refused. Statistics may come with 201, but a batch needs 200. A body that is no object, or not
  // even JSON, is a refusal and not a parse error.
  const Case cases[] = {
      {"review cards", "GET", "/v1/srs/review-cards", ScriptedReply::plain({{"success", true}, {"cards", cards}}),
       review, Outcome::Ok, ""},
      {"review cards under data are not read", "GET", "/v1/srs/review-cards",
       ScriptedReply::plain({{"success", true}, {"data", cards}}), review, Outcome::Refused,
       "Failed to load review cards"},
      {"review cards refused", "GET", "/v1/srs/review-cards",
       ScriptedReply::plain({{"success", false}, {"cards", cards}}), review, Outcome::Refused,
       "Failed to load review cards"},
      {"review cards with success as text", "GET", "/v1/srs/review-cards",
       ScriptedReply::plain({{"success", "true"}, {"cards", cards}}), review, Outcome::Refused,
       "Failed to load review cards"},
      {"a bad card fails the list", "GET", "/v1/srs/review-cards",
       ScriptedReply::plain({{"success", true}, {"cards", Json::array({cardJson(), without(cardJson(), "front")})}}),
       review, Outcome::BadShape, ""},
      {"a body that is no object", "GET", "/v1/srs/review-cards", ScriptedReply::plain(Json::array({cardJson()})),
       review, Outcome::Refused, "Failed to load review cards"},
      {"a body that is no JSON", "GET", "/v1/srs/review-cards", ScriptedReply::bytes("<html>"), review,
       Outcome::Refused, "Failed to load review cards"},
      {"a server error", "GET", "/v1/srs/review-cards", ScriptedReply::plain({{"success", true}}, 503), review,
       Outcome::HttpError, ""},
      {"new cards", "GET", "/v1/srs/new-cards", ScriptedReply::plain({{"success", true}, {"data", cards}}), fresh,
       Outcome::Ok, ""},
      {"new cards refused", "GET", "/v1/srs/new-cards", ScriptedReply::plain({{"success", false}}), fresh,
       Outcome::Refused, "Failed to load new cards"},
      {"new cards not a list", "GET", "/v1/srs/new-cards",
       ScriptedReply::plain({{"success", true}, {"data", cardJson()}}), fresh, Outcome::Refused,
       "Failed to load new cards"},
      {"statistics", "GET", "/v1/srs/stats", ScriptedReply::plain({{"success", true}, {"data", statsJson()}}), stats,
       Outcome::Ok, ""},
      {"statistics accepted with 201", "GET", "/v1/srs/stats",
       ScriptedReply::plain({{"success", true}, {"data", statsJson()}}, 201), stats, Outcome::Ok, ""},
      {"statistics refused", "GET", "/v1/srs/stats", ScriptedReply::plain({{"success", false}, {"data", statsJson()}}),
       stats, Outcome::Refused, "Failed to load user stats"},
      {"statistics without streakDays", "GET", "/v1/srs/stats",
       ScriptedReply::plain({{"success", true}, {"data", without(statsJson(), "streakDays")}}), stats,
       Outcome::BadShape, ""},
      {"a batch taken with 200", "POST", "/v1/srs/study-logs/batch", ScriptedReply::plain({{"success", true}}),
       submit, Outcome::Ok, ""},
      {"a batch answered 201", "POST", "/v1/srs/study-logs/batch", ScriptedReply::plain({{"success", true}}, 201),
       submit, Outcome::Refused, "Failed to submit study logs"},
      {"a batch answered with no object", "POST", "/v1/srs/study-logs/batch", ScriptedReply::plain(Json::array()),
       submit, Outcome::Refused, "Failed to submit study logs"},
      {"a batch answered 400", "POST", "/v1/srs/study-logs/batch",
       ScriptedReply::plain({{"success", false}, {"message", "学习记录格式错误"}}, 400), submit, Outcome::HttpError, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A server of its own for each row, so that neither scripted replies nor recorded requests
    // carry over to the next.
    test::TestApiServer scripted;
    scripted.setRequireAuth(false);
    // The handler captures its own copy of this reply. The status in it is compared again below,
    // where 503 and 400 must reach the caller unchanged.
    const ScriptedReply reply = c.reply;
    scripted.on(QString::fromLatin1(c.method), QString::fromLatin1(c.path),
                [reply](const RecordedRequest&) { return reply; });
    SrsApiService service(scripted.baseUrl());
    switch (c.outcome) {
      case Outcome::Ok:
        EXPECT_NO_THROW(c.call(service));
        break;
      case Outcome::Refused:
        // Caught by hand because the message is checked as well as the type. An exception of
        // another type passes this catch, and GoogleTest then reports it as a failure of the test.
        try {
          c.call(service);
          // Reached only if the call returned, which would mean that a refused reply had been
          // taken as success.
          ADD_FAILURE() << "no failure";
        } catch (const ServiceError& e) {
          EXPECT_EQ(e.message(), QString::fromLatin1(c.failure));
        }
        break;
      case Outcome::BadShape:
        // One bad card spoils the whole list: the caller gets the exception and not the cards that
        // could be read.
        EXPECT_THROW(c.call(service), JsonFieldError);
        break;
      case Outcome::HttpError:
        try {
          c.call(service);
          ADD_FAILURE() << "no failure";
        } catch (const ApiError& e) {
          EXPECT_EQ(e.kind(), ApiError::Kind::BadResponse);
          EXPECT_EQ(e.statusCode(), reply.status);
        }
        break;
    }
  }
}

TEST(SrsApiServiceTimeoutTest, AStalledServerFailsAfterTheTimeOut) {
  test::StaticFileServer files;
  ASSERT_TRUE(files.listen());
  // The server takes the request and then stays silent, so nothing but the client's own limit can
  // end the call.
  files.setHandler([](const test::StaticFileRequest&) { return test::StaticFileResponse{.silent = true}; });
  // Both limits are cut to 300 ms so that the test need not sit through the usual ten seconds.
  SrsApiService api(QString::fromLatin1(files.origin()) + QStringLiteral("/qlv4"),
                    {.connectTimeout = std::chrono::milliseconds(300), .receiveTimeout = std::chrono::milliseconds(300)});
  try {
    test::waitFor(api.getUserStats());
    ADD_FAILURE() << "a stalled server gave statistics";
  } catch (const ApiError& e) {
    // Either kind is accepted, since this test does not depend on which of the two limits ends the
    // call. The text shown to the user is the same for both.
    EXPECT_TRUE(e.kind() == ApiError::Kind::ReceiveTimeout || e.kind() == ApiError::Kind::ConnectionTimeout)
        << ApiError::kindName(e.kind()).toStdString();
    EXPECT_EQ(friendlyErrorMessage(e), QStringLiteral("请求超时，请稍后重试"));
  }
  // One request in all: the call is not repeated after it times out.
  EXPECT_EQ(files.requests().size(), 1);
}

TEST(SrsApiServiceTimeoutTest, ClientsWaitTenSecondsForConnectionAndReply) {
  const SrsApiService::Options defaults;
  EXPECT_EQ(defaults.connectTimeout, std::chrono::milliseconds(10000));
  EXPECT_EQ(defaults.receiveTimeout, std::chrono::milliseconds(10000));
}

}  // namespace
}  // namespace pellbrook
