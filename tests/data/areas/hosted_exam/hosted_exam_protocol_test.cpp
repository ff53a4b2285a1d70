/*
 * Pins down how values from the exam page are checked and turned into server calls. The small
 * readers for texts, numbers, keys, path ids, queries and paging are tested first, then
 * hostedExamRequest, which must give the exact method, path, body and idempotency key for an
 * operation or refuse it. A refused page value raises one and the same fault, which expectRefused
 * checks for all these tests. The last two tests cover the way back to the page, where failures
 * are reduced to a fixed shape, and the entry URL, which has a fault reason of its own.
 */
#include "data/areas/hosted_exam/hosted_exam_protocol.h"

#include <gtest/gtest.h>

namespace pellbrook {
namespace hosted_exam_protocol_test {
namespace {

// Malformed text throws the parser's own exception, not a HostedExamFault, so a typing error in a
// test's JSON cannot pass for a refusal.
Json parsed(const char* text) { return Json::parse(text); }

std::string repeated(char c, int count) { return std::string(std::size_t(count), c); }

// The fault a refused page value raises: always the same, whatever was wrong.
template <class Call>
void expectRefused(Call call, const std::string& what) {
  // Only HostedExamFault is caught. An exception of another type leaves this helper and fails the
  // test that called it.
  try {
    call();
    ADD_FAILURE() << "accepted: " << what;
  } catch (const HostedExamFault& fault) {
    EXPECT_EQ(fault.reason(), QStringLiteral("invalid_bridge_request")) << what;
    EXPECT_EQ(fault.status(), 0) << what;
  }
}

TEST(HostedExamProtocolTest, TextsAreCheckedForShapeAndLengthInUtf16Units) {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units
  struct Case {
    QString text;
    qsizetype max;
    bool accepted;
  };
  // The emoji rows fix the unit of length: 64 of them are 128 units and pass, though they take 256
  // bytes in UTF-8, and one more letter makes 129 and fails, though that is only 65 characters.
  // Blanks are refused at either end, the wide U+3000 and the byte order mark U+FEFF included, but
  // allowed inside. Control characters are refused in any place tried here, the null character
  // among them.
  const Case cases[] = {
      {QStringLiteral("p1"), 128, true},
      {QString(128, QLatin1Char('a')), 128, true},
      {QString(129, QLatin1Char('a')), 128, false},
      {emoji.repeated(64), 128, true},
      {emoji.repeated(64) + QLatin1Char('a'), 128, false},
      {QString(2048, QLatin1Char('c')), 2048, true},
      {QString(2049, QLatin1Char('c')), 2048, false},
      {QString(), 128, false},
      {QStringLiteral(" p1"), 128, false},
      {QStringLiteral("p1 "), 128, false},
      {QStringLiteral("p1") + QChar(0x3000), 128, false},
      {QChar(0xfeff) + QStringLiteral("p1"), 128, false},
      {QStringLiteral("p\t1"), 128, false},
      {QStringLiteral("p\n1"), 128, false},
      {QStringLiteral("p") + QChar(0x1f) + QStringLiteral("1"), 128, false},
      {QStringLiteral("p") + QChar(0x7f) + QStringLiteral("1"), 128, false},
      {QStringLiteral("p") + QChar(0) + QStringLiteral("1"), 128, false},
      {QStringLiteral("中 文"), 128, true},
  };
  for (const auto& c : cases) {
    // The text is cut to 20 units because some cases run to 2,049.
    const std::string what = c.text.left(20).toStdString() + " / " + std::to_string(c.max);
    if (c.accepted) {
      // An accepted text comes back unchanged, whether it is handed over as a QString or as a JSON
      // value. Nothing is trimmed or shortened to make it fit.
      EXPECT_EQ(examText(c.text, c.max), c.text) << what;
      EXPECT_EQ(examText(Json(c.text.toStdString()), c.max), c.text) << what;
    } else {
      expectRefused([&] { examText(c.text, c.max); }, what);
    }
  }
  // Values that are not texts are refused rather than converted: the number 10 does not become
  // "10". No maximum is passed, so the default one applies.
  for (const auto& value : {Json(), Json(10), Json(true), Json::array({"p1"}), Json::object({{"p", "1"}})}) {
    expectRefused([&] { examText(value); }, value.dump());
  }
}

TEST(HostedExamProtocolTest, NumbersMustBeWholeAndWithinBounds) {
  struct Case {
    const char* json;
    qint64 min;
    qint64 max;
    // The number expected back, or nothing where the value must be refused.
    std::optional<qint64> accepted;
  };
  // What counts is the value, not its spelling: 1.0 is read as 1 and -0.0 as 0, while 1.5, a
  // quoted "10" and true are refused. The upper bound is 2^53 - 1, the last whole number up to
  // which a double holds each one exactly, so 2^53 is refused both as an integer and as
  // 9007199254740992.0. The last two rows do not fit a qint64 at all, so they must be refused
  // before a conversion could change them.
  const Case cases[] = {
      {"1", 1, 100, 1},
      {"1.0", 1, 100, 1},
      {"100", 1, 100, 100},
      {"0", 1, 100, std::nullopt},
      {"101", 1, 100, std::nullopt},
      {"1.5", 1, 100, std::nullopt},
      {"\"10\"", 1, 100, std::nullopt},
      {"true", 0, 100, std::nullopt},
      {"null", 0, 100, std::nullopt},
      {"-1", 0, kExamNumberMax, std::nullopt},
      {"0", 0, kExamNumberMax, 0},
      {"-0.0", 0, kExamNumberMax, 0},
      {"9007199254740991", 0, kExamNumberMax, kExamNumberMax},
      {"9007199254740992", 0, kExamNumberMax, std::nullopt},
      {"9007199254740992.0", 0, kExamNumberMax, std::nullopt},
      {"1e300", 0, kExamNumberMax, std::nullopt},
      {"18446744073709551615", 0, kExamNumberMax, std::nullopt},
  };
  for (const auto& c : cases) {
    const Json value = parsed(c.json);
    // This asks whether a number is expected, not whether it differs from zero, so the rows that
    // expect 0 are compared as well.
    if (c.accepted) {
      EXPECT_EQ(examNumber(value, c.min, c.max), *c.accepted) << c.json;
    } else {
      expectRefused([&] { examNumber(value, c.min, c.max); }, c.json);
    }
  }
}

TEST(HostedExamProtocolTest, KeysAndObjectsAreCheckedWithoutRequiringAny) {
  // The list says which keys may occur, not which must: an empty object passes. Values are not
  // looked at either, so a null under a listed key passes here and is left to the reader of that
  // key.
  EXPECT_NO_THROW(examKeys(Json::object(), {"a", "b"}));
  EXPECT_NO_THROW(examKeys(parsed(R"({"b":null})"), {"a", "b"}));
  expectRefused([] { examKeys(parsed(R"({"a":1,"c":2})"), {"a", "b"}); }, "a key outside the list");
  expectRefused([] { examKeys(Json::array(), {"a"}); }, "an array");
  // An object wrapped in an array is not unwrapped, and in the next line a text that spells an
  // object is not parsed.
  expectRefused([] { examObject(Json::array({Json::object()})); }, "an array");
  expectRefused([] { examObject(Json("{}")); }, "a text");
  EXPECT_EQ(examObject(parsed(R"({"a":1})")), parsed(R"({"a":1})"));
}

TEST(HostedExamProtocolTest, PathIdsAreOneEncodedSegment) {
  // The id becomes one segment of the path, so a blank turns into %20 and not into the + of a
  // query. The marks in the second row stay as they are, other characters become the bytes of
  // their UTF-8 form, three for the Chinese one. Three dots are an ordinary name.
  const std::pair<const char*, const char*> accepted[] = {
      {"x y", "x%20y"},
      {"a-_.!~*'()Z9", "a-_.!~*'()Z9"},
      {"...", "..."},
      {"题#?%", "%E9%A2%98%23%3F%25"},
  };
  for (const auto& [id, encoded] : accepted) {
    EXPECT_EQ(examPathId(Json(id)), QString::fromLatin1(encoded)) << id;
  }
  // A slash or backslash is refused instead of encoded, and so are one and two dots, which URL
  // rules treat as steps within the path and not as names. The last three fail by the rules for
  // texts.
  for (const char* id : {"a/b", ".", "..", "a\\b", "", " a", "a\tb"}) {
    expectRefused([&] { examPathId(Json(id)); }, id);
  }
}

TEST(HostedExamProtocolTest, QueriesAreFormEncodedInOrderAndKeepTheirQuestionMark) {
  // The keys are out of alphabetical order on purpose of the check: b must stay before a. An entry
  // holding std::monostate stands for an absent value and leaves no trace in the path, not even
  // its name.
  const ExamQuery query{{QStringLiteral("b"), QStringLiteral("x y")},
                        {QStringLiteral("skipped"), std::monostate{}},
                        {QStringLiteral("a"), qint64(20)},
                        {QStringLiteral("c"), QStringLiteral("é&=+~-._*")}};
  const HostedExamRequest request = examQuery(QStringLiteral("/v2/p"), query);
  EXPECT_EQ(request.method, QStringLiteral("GET"));
  // Form encoding differs from that of path ids: the blank becomes +, so a real plus must become
  // %2B, and the asterisk is encoded here while the tilde is not.
  EXPECT_EQ(request.path, QStringLiteral("/v2/p?b=x+y&a=20&c=%C3%A9%26%3D%2B~-._%2A"));
  EXPECT_TRUE(request.body.is_null());
  // With each entry absent the question mark still stays, so the path is "/v2/p?" and not "/v2/p".
  EXPECT_EQ(examQuery(QStringLiteral("/v2/p"), {{QStringLiteral("a"), std::monostate{}}}).path,
            QStringLiteral("/v2/p?"));
}

TEST(HostedExamProtocolTest, PagingReadsItsCursorKeyAndLimitWhenPresent) {
  const auto paging = examPaging(parsed(R"({"cursor":"c1","limit":5})"), QStringLiteral("cursor"));
  // The entries are read by index below, so the test must stop here if there are not two.
  ASSERT_EQ(paging.size(), 2u);
  EXPECT_EQ(paging[0].first, QStringLiteral("cursor"));
  EXPECT_EQ(std::get<QString>(paging[0].second), QStringLiteral("c1"));
  EXPECT_EQ(paging[1].first, QStringLiteral("limit"));
  EXPECT_EQ(std::get<qint64>(paging[1].second), 5);
  // Absent values keep their places as std::monostate, which examQuery then leaves out. The name
  // of the cursor key is passed in because some operations page by cursor and others by afterId.
  const auto absent = examPaging(Json::object(), QStringLiteral("afterId"));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(absent[0].second));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(absent[1].second));
  // Null is not the same as absent: a key that is present must hold a usable value.
  expectRefused([] { examPaging(parsed(R"({"afterId":null})"), QStringLiteral("afterId")); }, "a null afterId");
  expectRefused([] { examPaging(parsed(R"({"limit":null})"), QStringLiteral("cursor")); }, "a null limit");
}

TEST(HostedExamProtocolTest, OperationsBecomeTheirServerCalls) {
  const std::string afterId128 = repeated('a', 128);
  const std::string cursor2048 = repeated('c', 2048);
  struct Case {
    std::string operation;
    const char* method;
    std::string path;
    const char* body;  // null for none
    // Null here means that the request must carry no key at all, which is not the same as an empty
    // one.
    const char* idempotencyKey;
  };
  // The order of keys in the operation does not matter; the order in the path and body is fixed
  // for each type. The same blank is written p+9 in a query and x%20y in a path. Whole numbers
  // lose their fraction, so a limit of 1.0 gives limit=1 and a leaseVersion of 2.0 gives 2. The
  // idempotency key of a start leaves the body for a field of its own. For a record the source
  // decides the paging: mock_exam_v2 takes afterId, the other two answerId, and with no value
  // given the question mark remains.
  const Case cases[] = {
      {R"({"type":"capabilities"})", "GET", "/v2/mock-exams/capabilities", nullptr, nullptr},
      {R"({"type":"papers","subjectId":"s1","kind":"objective"})", "GET",
       "/v2/mock-exams/papers?subjectId=s1&kind=objective", nullptr, nullptr},
      {R"({"limit":100,"afterId":"p 9","kind":"essay","type":"papers","subjectId":"s1"})", "GET",
       "/v2/mock-exams/papers?subjectId=s1&kind=essay&afterId=p+9&limit=100", nullptr, nullptr},
      {R"({"type":"papers","subjectId":"s1","kind":"case","limit":1.0,"afterId":")" + afterId128 + R"("})", "GET",
       "/v2/mock-exams/papers?subjectId=s1&kind=case&afterId=" + afterId128 + "&limit=1", nullptr, nullptr},
      {R"({"type":"bootstrap","paperId":"p1","subjectId":"s1"})", "GET",
       "/v2/mock-exams/bootstrap?subjectId=s1&paperId=p1", nullptr, nullptr},
      {R"({"type":"start","idempotencyKey":"k-1","paperId":"p1","subjectId":"s1"})", "POST",
       "/v2/mock-exams/start", R"({"subjectId":"s1","paperId":"p1"})", "k-1"},
      {R"({"type":"read","id":"x y"})", "GET", "/v2/mock-exams/x%20y/resume", nullptr, nullptr},
      {R"({"type":"result","id":"e1"})", "GET", "/v2/mock-exams/e1/result", nullptr, nullptr},
      {R"({"type":"resume","id":"e1","takeOver":false,"leaseVersion":1,"revision":0})", "POST",
       "/v2/mock-exams/e1/resume", R"({"revision":0,"leaseVersion":1,"takeOver":false})", nullptr},
      {R"({"type":"draft","id":"e1","request":{"draft":{"q":[1,{"a":"b"}]},"leaseVersion":2.0,"revision":3,"operationId":"o1"}})",
       "POST", "/v2/mock-exams/e1/draft",
       R"({"operationId":"o1","revision":3,"leaseVersion":2,"draft":{"q":[1,{"a":"b"}]}})", nullptr},
      {R"({"type":"submit","id":"e1","request":{"operationId":"o2","revision":0,"leaseVersion":1,"draft":{}}})",
       "POST", "/v2/mock-exams/e1/submit", R"({"operationId":"o2","revision":0,"leaseVersion":1,"draft":{}})",
       nullptr},
      {R"({"type":"history","subjectId":"s1","cursor":")" + cursor2048 + R"(","limit":20})", "GET",
       "/v2/learning/history?subjectId=s1&cursor=" + cursor2048 + "&limit=20", nullptr, nullptr},
      {R"({"type":"wrong-questions","subjectId":"s1"})", "GET", "/v2/learning/wrong-questions?subjectId=s1",
       nullptr, nullptr},
      {R"({"type":"stats","subjectId":"s1"})", "GET", "/v2/learning/stats?subjectId=s1", nullptr, nullptr},
      {R"({"type":"record","source":"practice","id":"r1","answerId":"a1"})", "GET",
       "/v2/learning/records/practice/r1?answerId=a1", nullptr, nullptr},
      {R"({"type":"record","source":"legacy_mock","id":"r1","answerId":"a1","limit":3})", "GET",
       "/v2/learning/records/legacy_mock/r1?limit=3&answerId=a1", nullptr, nullptr},
      {R"({"type":"record","source":"mock_exam_v2","id":"r1"})", "GET", "/v2/learning/records/mock_exam_v2/r1?",
       nullptr, nullptr},
      {R"({"type":"record","source":"mock_exam_v2","id":"r1","limit":2,"afterId":"z"})", "GET",
       "/v2/learning/records/mock_exam_v2/r1?afterId=z&limit=2", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const HostedExamRequest request = hostedExamRequest(Json::parse(c.operation));
    // Operations with a cursor of 2,048 characters would flood the message, so it shows the first
    // 80.
    const std::string what = c.operation.substr(0, 80);
    EXPECT_EQ(request.method, QString::fromLatin1(c.method)) << what;
    EXPECT_EQ(request.path.toStdString(), c.path) << what;
    // Comparing the dumped texts is stricter than comparing values: it also sees the order of keys
    // and the difference between 2 and 2.0. A request without a body holds a null, which is dumped
    // as "null" on both sides.
    EXPECT_EQ(request.body.dump(), c.body ? Json::parse(c.body).dump() : Json().dump()) << what;
    if (c.idempotencyKey) {
      EXPECT_EQ(request.idempotencyKey, QString::fromLatin1(c.idempotencyKey)) << what;
    } else {
      EXPECT_EQ(request.idempotencyKey, std::nullopt) << what;
    }
  }
}

TEST(HostedExamProtocolTest, TheDraftInTheBodyIsACopyOfItsOwn) {
  Json operation = parsed(
      R"({"type":"draft","id":"e1","request":{"operationId":"o1","revision":0,"leaseVersion":1,"draft":{"a":[1]}}})");
  const HostedExamRequest request = hostedExamRequest(operation);
  // The change must come after the request is built. A body that shared the draft with the
  // operation would now show [1,2].
  operation["request"]["draft"]["a"].push_back(2);
  EXPECT_EQ(request.body["draft"].dump(), R"({"a":[1]})");
}

TEST(HostedExamProtocolTest, OperationsOutsideTheTableAreRefused) {
  // One character over the limit of 128 for ids, as the next text is one over the 2,048 for
  // cursors. The table of accepted operations uses the exact limits.
  const std::string text129 = repeated('s', 129);
  const std::string cursor2049 = repeated('c', 2049);
  // A valid operation without its braces: a case adds the opening brace and its own ending, so
  // that the ending alone is what gets it refused.
  const std::string paper = R"("type":"papers","subjectId":"s1","kind":"objective")";
  // The inner request object is left open here, so an ending has to close two braces.
  const std::string answer = R"("type":"draft","id":"e1","request":{"operationId":"o1","revision":0,"leaseVersion":1,)";
  // Each entry must be well-formed JSON, since it is the meaning that has to be refused. Optional
  // keys may be left out but not set to null, and a key foreign to the type is refused even when
  // its value is null. A revision may be 0 but a leaseVersion starts at 1. A draft must be an
  // object, so an empty array fails where {} passes. In a record, answerId and afterId are each
  // tied to their own sources.
  const std::string refused[] = {
      // the envelope
      R"([{"type":"capabilities"}])", R"("capabilities")", R"({})", R"({"type":null})", R"({"type":"unknown"})",
      R"({"type":" capabilities"})", R"({"type":"capabilities","extra":1})", R"({"type":"capabilities","id":null})",
      // papers
      R"({"type":"papers","subjectId":"s1","kind":"history"})", R"({"type":"papers","subjectId":"s1"})",
      "{" + paper + R"(,"limit":0})", "{" + paper + R"(,"limit":101})", "{" + paper + R"(,"limit":1.5})",
      "{" + paper + R"(,"limit":"10"})", "{" + paper + R"(,"limit":true})", "{" + paper + R"(,"limit":null})",
      "{" + paper + R"(,"afterId":null})", "{" + paper + R"(,"afterId":")" + text129 + R"("})",
      "{" + paper + R"(,"cursor":"c"})",
      // texts
      R"({"type":"stats","subjectId":" s1"})", R"({"type":"stats","subjectId":"s1 "})", R"({"type":"stats","subjectId":""})",
      R"({"type":"stats","subjectId":"s\t1"})", R"({"type":"stats","subjectId":")" + text129 + R"("})",
      R"({"type":"stats"})", R"({"type":"stats","subjectId":7})",
      R"({"type":"history","subjectId":"s1","cursor":")" + cursor2049 + R"("})",
      R"({"type":"bootstrap","subjectId":"s1"})",
      // start
      R"({"type":"start","subjectId":"s1","paperId":"p1"})", R"({"type":"start","subjectId":"s1","paperId":"p1","idempotencyKey":null})",
      // ids
      R"({"type":"read","id":"a/b"})", R"({"type":"read","id":"."})", R"({"type":"result","id":".."})",
      R"({"type":"result","id":"a\\b"})", R"({"type":"read"})", R"({"type":"read","id":1})",
      // resume
      R"({"type":"resume","id":"e1","revision":-1,"leaseVersion":1,"takeOver":false})",
      R"({"type":"resume","id":"e1","revision":0,"leaseVersion":0,"takeOver":false})",
      R"({"type":"resume","id":"e1","revision":0,"leaseVersion":1,"takeOver":"true"})",
      R"({"type":"resume","id":"e1","revision":0,"leaseVersion":1})",
      R"({"type":"resume","id":"e1","revision":9007199254740992,"leaseVersion":1,"takeOver":true})",
      // draft and submit
      "{" + answer + R"("draft":[]}})", "{" + answer + R"("draft":null}})", "{" + answer + R"("draft":{},"extra":1}})",
      R"({"type":"submit","id":"e1","request":[]})", R"({"type":"submit","id":"e1"})",
      R"({"type":"submit","id":"e1","request":{"operationId":"o1","revision":0,"draft":{}}})",
      // record
      R"({"type":"record","source":"mock_exam_v2","id":"r1","answerId":"a1"})",
      R"({"type":"record","source":"practice","id":"r1","answerId":"a1","afterId":"z"})",
      R"({"type":"record","source":"practice","id":"r1","answerId":null})",
      R"({"type":"record","source":"history","id":"r1"})", R"({"type":"record","source":"practice","id":"a/b"})",
      R"({"type":"record","source":"practice","id":"r1","cursor":"c"})",
  };
  for (const auto& operation : refused) {
    expectRefused([&] { hostedExamRequest(Json::parse(operation)); }, operation.substr(0, 90));
  }
}

TEST(HostedExamProtocolTest, FailureAnswersCarryOnlyReasonsAndStatusesOfTheirShape) {
  // A reason passes only if it starts with a lower-case letter and has at most 80 characters, with
  // underscores allowed inside; a capital, a hyphen or a digit in front gets the general reason
  // instead. The row with a line break at the end matters because $ in a regular expression also
  // matches just before one.
  const std::pair<QString, QString> reasons[] = {
      {QStringLiteral("bridge_busy"), QStringLiteral("bridge_busy")},
      {QStringLiteral("a"), QStringLiteral("a")},
      {QString(80, QLatin1Char('a')), QString(80, QLatin1Char('a'))},
      {QString(81, QLatin1Char('a')), QStringLiteral("exam_service_unavailable")},
      {QStringLiteral("Paper_gone"), QStringLiteral("exam_service_unavailable")},
      {QStringLiteral("paper-gone"), QStringLiteral("exam_service_unavailable")},
      {QStringLiteral("1paper"), QStringLiteral("exam_service_unavailable")},
      {QStringLiteral("paper\n"), QStringLiteral("exam_service_unavailable")},
      {QString(), QStringLiteral("exam_service_unavailable")},
  };
  for (const auto& [reason, sent] : reasons) {
    EXPECT_EQ(pageFailureReason(reason), sent) << reason.toStdString();
  }
  // A status outside the range is replaced by 0, not moved to the nearest bound: 599 stays, 600
  // becomes 0.
  const std::pair<int, int> statuses[] = {{0, 0}, {429, 429}, {599, 599}, {600, 0}, {700, 0}, {-1, 0}};
  for (const auto& [status, sent] : statuses) {
    EXPECT_EQ(pageFailureStatus(status), sent) << status;
  }
}

TEST(HostedExamProtocolTest, EntryUrlsMustHaveTheShapeOfAServedPage) {
  // The built-in address has to pass the same check as one from elsewhere.
  EXPECT_NO_THROW(validateHostedExamEntry(hostedExamEntryUrl()));
  EXPECT_TRUE(hostedExamEntryUrl().endsWith(QStringLiteral("/web-unified/mock-exam/index.html")));
  const char* accepted[] = {"https://files.example.com/web-unified/mock-exam/index.html",
                            "https://a-b.c9:8443/index.html", "https://h/x_y/Z-1/index.html"};
  for (const char* url : accepted) {
    // The returned QUrl must spell the address exactly as it was given, port and path included.
    EXPECT_EQ(validateHostedExamEntry(QString::fromLatin1(url)).toString(), QString::fromLatin1(url)) << url;
  }
  // Each row breaks one rule: the scheme, a capital in the host, an empty host label, a port of
  // six digits, a query, a fragment, a dot in a folder name, a line break at the end, the file
  // name, and a hyphen at the start of the host.
  const char* refused[] = {"http://files.example.com/index.html", "https://Files.example.com/index.html",
                           "https://files..example.com/index.html", "https://files.example.com:123456/index.html",
                           "https://files.example.com/index.html?x=1", "https://files.example.com/index.html#a",
                           "https://files.example.com/a.b/index.html", "https://files.example.com/index.html\n",
                           "https://files.example.com/index.htm", "https://-files.example.com/index.html"};
  for (const char* url : refused) {
    // expectRefused does not fit here, because a bad entry URL has a reason other than that of a
    // bad page value.
    try {
      validateHostedExamEntry(QString::fromLatin1(url));
      ADD_FAILURE() << "accepted: " << url;
    } catch (const HostedExamFault& fault) {
      EXPECT_EQ(fault.reason(), QStringLiteral("invalid_exam_entry")) << url;
      EXPECT_EQ(fault.status(), 0) << url;
    }
  }
}

}  // namespace
}  // namespace hosted_exam_protocol_test
}  // namespace pellbrook
