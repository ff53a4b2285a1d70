/*
 * Checks the rules a study request meets on its way from the page: the page's address, the route,
 * and then the request itself. JourneyRequest::parse takes the raw JSON and the course, and either
 * throws a JourneyFormatError with the words of the first broken rule or returns a request whose
 * body has been rebuilt. The route tests also separate routes that are pages from routes that
 * carry data. The last test covers how values are turned into text and cut.
 */
#include "data/areas/study_journey/journey_request.h"

#include <gtest/gtest.h>

#include "data/areas/study_journey/journey_errors.h"

namespace pellbrook {
namespace {

// The lookup result is dereferenced at once, so the tests rely on a course named "software" being
// found.
const JourneyCourse& software() { return *findJourneyCourse(QStringLiteral("software")); }

TEST(JourneyRequestTest, OnlyTheFileServersCoursePagesOverHttpsOnPort443AreTrusted) {
  struct Case {
    const char* url;
    bool trusted;
  };
  // The host must match as a whole, though in any letter case, and the port must be absent or 443.
  // A user name in the address is refused with or without a password. The path may have the
  // web-unified prefix, other letter case, index.html or closing slashes, and a query or fragment
  // does not matter; a different file name does, even index.htm.
  const Case cases[] = {
      {"https://files.pellbrook.example.com/web-unified/study-journey/index.html", true},
      {"https://files.pellbrook.example.com/web-unified/study-journey", true},
      {"https://files.pellbrook.example.com/study-journey/index.html?course=network#top", true},
      {"https://files.pellbrook.example.com/Study-Journey/", true},
      {"https://files.pellbrook.example.com:443/study-journey", true},
      {"https://FILES.pellbrook.example.com/study-journey//", true},
      {"https://files.pellbrook.example.com:8443/study-journey", false},
      {"https://user@files.pellbrook.example.com/study-journey", false},
      {"https://user:pw@files.pellbrook.example.com/study-journey", false},
      {"http://files.pellbrook.example.com/study-journey", false},
      {"https://files.pellbrook.example.com.evil.test/study-journey", false},
      {"https://evil.test/study-journey", false},
      {"https://files.pellbrook.example.com/study-journey/other.html", false},
      {"https://files.pellbrook.example.com/", false},
      {"https://files.pellbrook.example.com/study-journey/index.htm", false},
      {"/study-journey", false},
      {"", false},
      {"https://files.pellbrook.example.com:99999/study-journey", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(isStudyJourneyUrl(QString::fromUtf8(c.url)), c.trusted);
  }
}

TEST(JourneyRequestTest, RoutesAreAnchoredAndCaseSensitive) {
  struct Case {
    const char* path;
    bool page;
    bool route;
  };
  // Each page is also a route, while bootstrap, content and events/batch are routes but not pages.
  // The rows ending in a line break matter if the match is a Perl-style regular expression: there
  // `$` also matches before a final line break, so the end needs a stricter anchor.
  const Case cases[] = {
      {"home", true, true},
      {"review", true, true},
      {"favorites", true, true},
      {"search", true, true},
      {"knowledge-points", true, true},
      {"lessons/intro", true, true},
      {"practice-labs/a.B_9-x", true, true},
      {"articles/x", true, true},
      {"cases/x", true, true},
      {"labs/x", true, true},
      {"bootstrap", false, true},
      {"content", false, true},
      {"events/batch", false, true},
      {"lessons/", false, false},
      {"Home", false, false},
      {"events/batch/", false, false},
      {"home\n", false, false},
      {"bootstrap\n", false, false},
      {"/home", false, false},
      {"lessons/a/b", false, false},
      {"lessons/a b", false, false},
      {"lessons/中文", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(isStudyJourneyPageRoute(QString::fromUtf8(c.path)), c.page);
    EXPECT_EQ(isStudyJourneyRoute(QString::fromUtf8(c.path)), c.route);
  }
  // The limit counts the part after the slash: 8 + 100 = 108 units pass in total, and one more
  // letter fails.
  EXPECT_TRUE(isStudyJourneyRoute(QStringLiteral("lessons/") + QString(100, QLatin1Char('a'))));
  EXPECT_FALSE(isStudyJourneyRoute(QStringLiteral("lessons/") + QString(101, QLatin1Char('a'))));
}

// Builds a request that is well formed apart from what the caller passes in. The id is copied into
// the Json, so a pointer into a temporary std::string is good enough for the rows below.
Json requestOf(const char* path, Json body, const char* requestId = "req-1") {
  return Json{{"requestId", requestId}, {"path", path}, {"expectedOwner", "u1"}, {"body", std::move(body)}};
}

TEST(JourneyRequestTest, AFailedCheckSaysWhichRuleItBrokeInTheRulesOrder) {
  const Json events = Json::array({Json::object()});
  struct Case {
    const char* name;
    Json data;
    const char* words;  // "" when it passes
  };
  // requestOf writes a text owner each time, so the two owner cases are made by changing a
  // finished request.
  Json noOwner = requestOf("home", Json::object());
  noOwner.erase("expectedOwner");
  Json numberOwner = requestOf("home", Json::object());
  numberOwner["expectedOwner"] = 5;
  // Rows that break two rules fix the order. An unknown path with another subject gets the path's
  // words, and another subject with version 0 gets the subject's words, so the general form comes
  // first, then the subject, then the rules of the single path. Version 2.0 is parsed from text to
  // keep it a floating-point number: it is refused although its value is whole. A null subject id
  // counts as absent.
  const std::vector<Case> cases = {
      {"not an object", Json::array(), "不支持的学习请求"},
      {"a request id of 100 units", requestOf("home", Json::object(), std::string(100, 'a').c_str()), ""},
      {"a request id of 101 units", requestOf("home", Json::object(), std::string(101, 'a').c_str()), "不支持的学习请求"},
      {"a blank in the id", requestOf("home", Json::object(), "a b"), "不支持的学习请求"},
      {"a dot in the id", requestOf("home", Json::object(), "a.b"), "不支持的学习请求"},
      {"a line break after the id", requestOf("home", Json::object(), "ab\n"), "不支持的学习请求"},
      {"no owner", noOwner, "不支持的学习请求"},
      {"a number as owner", numberOwner, "不支持的学习请求"},
      {"an unknown path", requestOf("settings", Json::object()), "不支持的学习请求"},
      {"a body that is a list", requestOf("home", Json::array()), "不支持的学习请求"},
      {"an unknown path before another subject", requestOf("x", Json{{"subjectId", "other"}}), "不支持的学习请求"},
      {"another subject", requestOf("home", Json{{"subjectId", "other"}}), "学习科目不一致"},
      {"a subject id as a number", requestOf("home", Json{{"subjectId", 1}}), "学习科目不一致"},
      {"a null subject id", requestOf("home", Json{{"subjectId", nullptr}}), ""},
      {"the course's subject", requestOf("home", Json{{"subjectId", "b2ed38d519d9404db3f88ab8e58f1fa4"}}), ""},
      {"another subject before a bad version", requestOf("content", Json{{"subjectId", "x"}, {"version", 0}}), "学习科目不一致"},
      {"version 0", requestOf("content", Json{{"version", 0}}), "内容版本无效"},
      {"version -1", requestOf("content", Json{{"version", -1}}), "内容版本无效"},
      {"version as text", requestOf("content", Json{{"version", "3"}}), "内容版本无效"},
      {"version 1.5", requestOf("content", Json{{"version", 1.5}}), "内容版本无效"},
      {"version 2.0", requestOf("content", Json::parse(R"({"version":2.0})")), "内容版本无效"},
      {"no version", requestOf("content", Json::object()), "内容版本无效"},
      {"version 3", requestOf("content", Json{{"version", 3}}), ""},
      {"a device id of 7", requestOf("events/batch", Json{{"deviceId", "1234567"}, {"events", events}}), "学习记录格式无效"},
      {"a device id of 8", requestOf("events/batch", Json{{"deviceId", "12345678"}, {"events", events}}), ""},
      {"a device id of 128", requestOf("events/batch", Json{{"deviceId", std::string(128, 'd')}, {"events", events}}), ""},
      {"a device id of 129", requestOf("events/batch", Json{{"deviceId", std::string(129, 'd')}, {"events", events}}), "学习记录格式无效"},
      {"a dot in the device id", requestOf("events/batch", Json{{"deviceId", "device.001"}, {"events", events}}), "学习记录格式无效"},
      {"no events", requestOf("events/batch", Json{{"deviceId", "device-001"}, {"events", Json::array()}}), "学习记录格式无效"},
      {"events as an object", requestOf("events/batch", Json{{"deviceId", "device-001"}, {"events", Json::object()}}), "学习记录格式无效"},
      {"100 events", requestOf("events/batch", Json{{"deviceId", "device-001"}, {"events", Json::array()}}), ""},
      {"101 events", requestOf("events/batch", Json{{"deviceId", "device-001"}, {"events", Json::array()}}), "学习记录格式无效"},
  };
  // The batch sizes are filled here: one event of any kind each.
  std::vector<Case> filled = cases;
  // The two names must match those in the table, because a row with any other name keeps its list
  // as it is.
  for (Case& c : filled) {
    const std::string name = c.name;
    const int count = name == "100 events" ? 100 : name == "101 events" ? 101 : 0;
    // Objects and texts alternate, starting with an object, to show that the kind of an event does
    // not matter to the check.
    for (int i = 0; i < count; ++i) c.data["body"]["events"].push_back(i % 2 ? Json("text") : Json::object());
  }
  for (const Case& c : filled) {
    SCOPED_TRACE(c.name);
    try {
      JourneyRequest::parse(c.data, software());
      // Reached when parse did not throw, so a row that expects words fails here. An exception of
      // another type leaves the loop and fails the test.
      EXPECT_STREQ(c.words, "");
    } catch (const JourneyFormatError& error) {
      EXPECT_EQ(error.message(), QString::fromUtf8(c.words));
    }
  }
}

TEST(JourneyRequestTest, EachPathsBodyIsRebuiltFromTheCourseAndItsOwnKeys) {
  const std::string subject = "b2ed38d519d9404db3f88ab8e58f1fa4";
  const std::string longText(300, 'q');
  // The events must come out unchanged, with the inner "extra" key and the bare 7, although
  // unknown keys beside the list are dropped.
  const Json events = Json::array({Json{{"type", "x"}, {"extra", Json::array({1})}}, 7});
  struct Case {
    const char* path;
    Json body;
    Json sent;
  };
  // The subject id is the course's own even when the body has null or none, and so is the
  // contentId of a content request, where "other" becomes "software". A limit is kept if it is an
  // integer, even -3; "20" and 2.5 become 0. A q of 42 becomes the text "42". Long texts are cut
  // rather than refused: q at 200, id at 64 and name at 160.
  const Case cases[] = {
      {"home", Json{{"subjectId", nullptr}, {"extra", 1}, {"q", "x"}}, Json{{"subjectId", subject}}},
      {"lessons/intro", Json{{"version", 4}}, Json{{"subjectId", subject}}},
      {"bootstrap", Json{{"userId", "someone"}}, Json{{"subjectId", subject}}},
      {"content", Json{{"version", 3}, {"contentId", "other"}},
       Json{{"subjectId", subject}, {"version", 3}, {"contentId", "software"}}},
      {"events/batch", Json{{"deviceId", "device:01_a-b"}, {"events", events}, {"other", true}},
       Json{{"subjectId", subject}, {"deviceId", "device:01_a-b"}, {"events", events}}},
      {"search", Json{{"q", longText}, {"limit", 20}}, Json{{"subjectId", subject}, {"q", std::string(200, 'q')}, {"limit", 20}}},
      {"search", Json{{"q", "进程"}, {"limit", "20"}}, Json{{"subjectId", subject}, {"q", "进程"}, {"limit", 0}}},
      {"search", Json{{"limit", 2.5}}, Json{{"subjectId", subject}, {"q", ""}, {"limit", 0}}},
      {"search", Json{{"q", 42}, {"limit", -3}}, Json{{"subjectId", subject}, {"q", "42"}, {"limit", -3}}},
      {"knowledge-points", Json{{"id", std::string(70, 'i')}, {"name", std::string(170, 'n')}},
       Json{{"subjectId", subject}, {"id", std::string(64, 'i')}, {"name", std::string(160, 'n')}}},
      {"knowledge-points", Json::object(), Json{{"subjectId", subject}, {"id", ""}, {"name", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + std::string(" ") + c.body.dump());
    const JourneyRequest request = JourneyRequest::parse(requestOf(c.path, c.body, "r:1"), software());
    EXPECT_EQ(request.requestId, QStringLiteral("r:1"));
    EXPECT_EQ(request.path, QString::fromLatin1(c.path));
    EXPECT_EQ(request.expectedOwner, QStringLiteral("u1"));
    // The dump is compared so that a limit of 20 and one of 20.0 would count as different.
    EXPECT_EQ(request.body.dump(), c.sent.dump()) << "keys and their order";
  }
}

TEST(JourneyRequestTest, TextsAreCutInUtf16Units) {
  // A missing value and a JSON null both give an empty text, not the word "null".
  EXPECT_EQ(journeyText(nullptr, 5), QString());
  const Json null;
  EXPECT_EQ(journeyText(&null, 5), QString());
  // Each of these characters takes three bytes in UTF-8 but one UTF-16 unit, so a limit of 4 keeps
  // four characters, not one.
  const Json chinese("一二三四五六");
  EXPECT_EQ(journeyText(&chinese, 4), QStringLiteral("一二三四"));
  // A value that is not text is written as JSON first and then cut: true becomes "true", then
  // "tru".
  const Json flag(true);
  EXPECT_EQ(journeyText(&flag, 3), QStringLiteral("tru"));
}

}  // namespace
}  // namespace pellbrook
