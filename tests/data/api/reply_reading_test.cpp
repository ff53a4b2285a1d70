/*
 * Pins how server replies are judged and unpacked, with tables that set a reply text beside the
 * result expected from each reader. The readers build on one another in kind: some only say yes or
 * no, some pick the words of a message, and others combine the two, giving a payload for a yes and
 * otherwise throwing a ServiceError or returning nothing, null or zero. They differ in small ways
 * that callers depend on, such as which code counts as zero, which key is read first and whether
 * blanks are trimmed, and the tables put these differences side by side.
 */
#include "data/api/reply_reading.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/errors/app_error.h"
#include "core/json/json.h"

namespace pellbrook {
namespace {

// parse throws on malformed text, so a mistyped row fails the test instead of passing as a null
// reply.
Json parsedReply(const char* text) { return Json::parse(text); }

TEST(ReplyReadingTest, EachSuccessRuleSaysYesToItsOwnReplies) {
  struct Case {
    const char* reply;
    bool succeeded;
    bool orCodeZero;
    bool orWholeCodeZero;
    std::optional<bool> stated;
  };
  // Success counts only as the boolean true; the text "true" and the number 1 do not. The two code
  // rules add an alternative, so success false with code 0 is still a yes for them. They part over
  // fractions: the whole-code rule drops the fraction first, so 0.5 and -0.9 both become 0 and
  // pass, while the stricter rule refuses them. A code given as text passes neither.
  const Case cases[] = {
      {R"({"success":true})", true, true, true, true},
      {R"({"success":true,"code":5})", true, true, true, true},
      {R"({"success":false,"code":0})", false, true, true, false},
      {R"({"code":0.0})", false, true, true, std::nullopt},
      {R"({"code":0.5})", false, false, true, std::nullopt},
      {R"({"code":-0.9})", false, false, true, std::nullopt},
      {R"({"code":"0"})", false, false, false, std::nullopt},
      {R"({"success":"true"})", false, false, false, std::nullopt},
      {R"({"success":1})", false, false, false, std::nullopt},
      {R"({"success":null})", false, false, false, std::nullopt},
      {R"({"code":1,"msg":"x"})", false, false, false, std::nullopt},
      {R"({"code":null})", false, false, false, std::nullopt},
      {R"([true])", false, false, false, std::nullopt},
      {R"("success")", false, false, false, std::nullopt},
      {R"(null)", false, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    const Json reply = parsedReply(c.reply);
    EXPECT_EQ(succeeded(reply), c.succeeded);
    EXPECT_EQ(succeededOrCodeZero(reply), c.orCodeZero);
    EXPECT_EQ(succeededOrWholeCodeZero(reply), c.orWholeCodeZero);
    // This reader has three outcomes: true, false, or nullopt when success is missing or not a
    // boolean. A caller can thus tell a stated no from a reply that says nothing.
    EXPECT_EQ(statedSuccess(reply), c.stated);
  }
}

TEST(ReplyReadingTest, EachMessageReaderTakesItsKeysInItsOrder) {
  const QString fallback = QStringLiteral("默认");
  struct Case {
    const char* reply;
    const char* message;            // serverMessage
    const char* preferringMessage;  // serverMessagePreferringMessage
    const char* orError;            // serverMessageOrError
    const char* account;            // accountServerMessage
  };
  // serverMessage looks at msg, then message; the preferring and account readers look at message
  // first. A null value is skipped, but a blank one ends the search: with msg blank and message
  // set, serverMessage gives the fallback while the preferring reader gives the message. A number
  // is turned into text, so 42 reads as "42". The account reader alone uses the code when no
  // message is there, and it treats the text "null" as no message.
  const Case cases[] = {
      {R"({"msg":"甲","message":"乙"})", "甲", "乙", "甲", "乙"},
      {R"({"msg":" 甲 "})", "甲", "甲", "甲", "甲"},
      {R"({"message":"乙"})", "乙", "乙", "乙", "乙"},
      {R"({"msg":null,"message":"乙"})", "乙", "乙", "乙", "乙"},
      // A present but blank message does not fall through to the next key.
      {R"({"msg":"  ","message":"乙"})", "默认", "乙", "默认", "乙"},
      {R"({"message":"","msg":"甲"})", "甲", "默认", "甲", "默认"},
      {R"({"error":"丙"})", "默认", "默认", "丙", "默认"},
      {R"({"code":1001})", "默认", "默认", "默认", "1001"},
      {R"({"msg":42})", "42", "42", "42", "42"},
      {R"({"message":"null"})", "null", "null", "null", "默认"},
      {R"({})", "默认", "默认", "默认", "默认"},
      {R"(["msg"])", "默认", "默认", "默认", "默认"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    const Json reply = parsedReply(c.reply);
    EXPECT_EQ(serverMessage(reply, fallback), QString::fromUtf8(c.message));
    EXPECT_EQ(serverMessagePreferringMessage(reply, fallback), QString::fromUtf8(c.preferringMessage));
    EXPECT_EQ(serverMessageOrError(reply, fallback), QString::fromUtf8(c.orError));
    EXPECT_EQ(accountServerMessage(reply, fallback), QString::fromUtf8(c.account));
  }
}

TEST(ReplyReadingTest, ReplyDataIsNullWhenThereIsNone) {
  EXPECT_EQ(replyData(parsedReply(R"({"data":[1,2]})")), parsedReply("[1,2]"));
  EXPECT_TRUE(replyData(parsedReply(R"({"data":null})")).is_null());
  EXPECT_TRUE(replyData(parsedReply(R"({"list":[]})")).is_null());
  // A list has no data of its own; the reader does not look into its first element.
  EXPECT_TRUE(replyData(parsedReply(R"([{"data":1}])")).is_null());
}

// Replies whose keys may come capitalised: the first present spelling of
// each key counts, and the code decides whenever the flag is not true.
TEST(ReplyReadingTest, EitherCaseRulesTakeTheFirstPresentSpelling) {
  struct Case {
    const char* reply;
    bool succeeded;
    const char* data;  // JSON of replyDataEitherCase
    const char* message;
  };
  // The capitalised spelling is looked up first, and a null there counts as absent. So Success
  // false beside success true is a no, while Success null beside success true is a yes. Code 1
  // beside code 0 is a no for the same reason. Flag and code are joined as alternatives: success
  // false with code 0 is a yes.
  const Case cases[] = {
      {R"({"code":0,"data":{"a":1}})", true, R"({"a":1})", ""},
      {R"({"Success":true,"Data":[1]})", true, "[1]", ""},
      {R"({"success":false,"code":0,"msg":"甲"})", true, "null", "甲"},
      {R"({"success":false,"code":1,"message":"乙"})", false, "null", "乙"},
      {R"({"Success":false,"success":true})", false, "null", ""},
      {R"({"Success":null,"success":true})", true, "null", ""},
      {R"({"Code":1,"code":0})", false, "null", ""},
      {R"({"Code":0.0})", true, "null", ""},
      {R"({"code":"0"})", false, "null", ""},
      {R"({"success":"true"})", false, "null", ""},
      {R"({"Data":1,"data":2,"Message":"丙","msg":"甲"})", false, "1", "丙"},
      {R"({"msg":42})", false, "null", "42"},
      {R"([{"code":0}])", false, "null", ""},
      {R"(null)", false, "null", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    const Json reply = parsedReply(c.reply);
    EXPECT_EQ(succeededEitherCase(reply), c.succeeded);
    EXPECT_EQ(replyDataEitherCase(reply), parsedReply(c.data));
    // This reader takes no fallback: a reply without a message gives an empty string, and the
    // caller has to supply its own words.
    EXPECT_EQ(serverMessageEitherCase(reply), QString::fromUtf8(c.message));
  }
}

// Each "throw unless yes" gives its payload, or throws in the words of its
// message reader.
TEST(ReplyReadingTest, EachRequireRuleGivesItsPayloadOrThrowsInTheServersWords) {
  const QString fallback = QStringLiteral("默认");
  struct Case {
    const char* reply;
    const char* data;              // requireSucceeded: the payload, or null for a throw
    const char* flat;              // requireSucceededFlat: the payload, or null for a throw
    const char* refusal;           // the words of both throws
    bool orWholeCodeZero;          // requireSucceededOrWholeCodeZero passes
    const char* orWholeRefusal;    // else its words
  };
  // The first two rules need success true and differ in what they hand back: the data, which is
  // null when missing, or the whole reply. The third also accepts a code that is zero without its
  // fraction, so code 0.5 with data is refused by the first two and passes the third. Their words
  // differ as well: for a refusal with only an error key, the first two give the fallback and the
  // third gives the error text.
  const Case cases[] = {
      {R"({"success":true,"data":[1]})", "[1]", R"({"success":true,"data":[1]})", nullptr, true, nullptr},
      {R"({"success":true})", "null", R"({"success":true})", nullptr, true, nullptr},
      {R"({"success":true,"exam":{"id":"e1"}})", "null", R"({"success":true,"exam":{"id":"e1"}})", nullptr, true,
       nullptr},
      {R"({"success":false,"msg":"甲","error":"丙"})", nullptr, nullptr, "甲", false, "甲"},
      {R"({"success":false,"error":"丙"})", nullptr, nullptr, "默认", false, "丙"},
      {R"({"code":0.5,"data":{"a":1}})", nullptr, nullptr, "默认", true, nullptr},
      {R"({"code":1,"message":"乙"})", nullptr, nullptr, "乙", false, "乙"},
      {R"([true])", nullptr, nullptr, "默认", false, "默认"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    const Json reply = parsedReply(c.reply);
    // Turns a throw into its words so that it can be compared like a value. The marker returned
    // when nothing is thrown matches no expected text, so a missing throw fails the comparison.
    // Exceptions of another type are not caught here and fail the test.
    const auto refusalOf = [&](auto read) -> QString {
      try {
        read();
      } catch (const ServiceError& e) {
        return e.message();
      }
      return QStringLiteral("(no refusal)");
    };
    // A null pointer means that a throw is expected. A payload of JSON null is written as the text
    // "null", so a yes without data still takes this branch.
    if (c.data) {
      EXPECT_EQ(requireSucceeded(reply, fallback), parsedReply(c.data));
      EXPECT_EQ(requireSucceededFlat(reply, fallback), parsedReply(c.flat));
    } else {
      EXPECT_EQ(refusalOf([&] { (void)requireSucceeded(reply, fallback); }), QString::fromUtf8(c.refusal));
      EXPECT_EQ(refusalOf([&] { (void)requireSucceededFlat(reply, fallback); }), QString::fromUtf8(c.refusal));
    }
    if (c.orWholeCodeZero) {
      EXPECT_NO_THROW(requireSucceededOrWholeCodeZero(reply, fallback));
    } else {
      EXPECT_EQ(refusalOf([&] { requireSucceededOrWholeCodeZero(reply, fallback); }),
                QString::fromUtf8(c.orWholeRefusal));
    }
  }
}

TEST(ReplyReadingTest, RequireSucceededGivesTheDataOrThrowsTheServersWords) {
  const QString fallback = QStringLiteral("加载失败");
  EXPECT_EQ(requireSucceeded(parsedReply(R"({"success":true,"data":{"n":1}})"), fallback), parsedReply(R"({"n":1})"));
  EXPECT_TRUE(requireSucceeded(parsedReply(R"({"success":true})"), fallback).is_null());
  struct Refusal {
    const char* reply;
    const char* words;
  };
  // The first row carries data along with its refusal: the data must not get through, and only the
  // message is reported. The trimmed words in the second row come from message, as there is no
  // msg.
  const Refusal refusals[] = {
      {R"({"success":false,"msg":"无权限","data":[1]})", "无权限"},
      {R"({"success":false,"message":" 稍后再试 "})", "稍后再试"},
      {R"({"code":0,"data":[]})", "加载失败"},  // no `success`: not a yes for this rule
      {R"({"success":"true","data":[]})", "加载失败"},
      {R"([])", "加载失败"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.reply);
    try {
      requireSucceeded(parsedReply(r.reply), fallback);
      // Reached only if nothing was thrown. The failure is recorded without leaving the loop, so
      // the remaining rows still run.
      ADD_FAILURE() << "a refusal was read as a yes";
    } catch (const ServiceError& e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(r.words));
    }
  }
}

TEST(ReplyReadingTest, RequireAccountSuccessAcceptsSuccessTrueOrCodeZero) {
  const QString fallback = QStringLiteral("默认失败");
  struct Case {
    const char* what;
    Json body;
    QString failure;  // "" = accepted
  };
  // Acceptance takes either success true or a numeric code 0. The row with the code as the text
  // "0" shows both halves of the rule: the text is not the number 0, so the reply is refused, and
  // as it has no message its code supplies the words, which gives "0". With success as the text
  // "true" and code 1, neither condition holds and msg is used.
  const std::vector<Case> cases = {
      {"success false, code 0", Json{{"success", false}, {"code", 0}}, ""},
      {"success true, code 5", Json{{"success", true}, {"code", 5}}, ""},
      {"code 0 alone", Json{{"code", 0}}, ""},
      {"success as the text true", Json{{"success", "true"}, {"code", 1}, {"msg", "不行"}}, "不行"},
      {"code as the text 0", Json{{"code", "0"}}, "0"},
      {"readable message, trimmed", Json{{"success", false}, {"message", "  手机号已注册 "}}, "手机号已注册"},
      {"blank message does not fall through to msg", Json{{"success", false}, {"message", " "}, {"msg", "m"}},
       fallback},
      {"blank message, no msg", Json{{"success", false}, {"message", ""}}, fallback},
      {"message the text null", Json{{"success", false}, {"message", "null"}, {"msg", "m"}}, fallback},
      {"null message falls through to msg", Json{{"success", false}, {"message", nullptr}, {"msg", "验证码错误"}},
       "验证码错误"},
      {"only a numeric code", Json{{"code", 40001}}, "40001"},
      {"nothing usable", Json{{"success", false}}, fallback},
      {"a list", Json::array({1}), fallback},
      {"a text", Json("ok"), fallback},
      {"null", Json(), fallback},
  };
  for (const auto& c : cases) {
    // Stays empty when nothing is thrown, so the one comparison after the try block covers
    // accepted and refused rows alike.
    QString failure;
    try {
      const Json accepted = requireAccountSuccess(c.body, fallback);
      EXPECT_EQ(accepted, c.body) << c.what << ": the map is returned as is";
    } catch (const ServiceError& e) {
      failure = e.message();
    }
    EXPECT_EQ(failure, c.failure) << c.what;
  }
}


// Each "throw unless yes" variant: what it gives for a yes, and the words of
// its error otherwise ("" in `words` when it says yes).
TEST(ReplyReadingTest, EachRequiringRuleGivesItsPayloadOrTheServersWordsInItsOrder) {
  const QString fallback = QStringLiteral("加载失败");
  using Rule = Json (*)(const Json&, const QString&);
  struct Case {
    const char* rule;
    // The rules differ in what counts as a yes. The preferring rule needs success true, and the
    // code-zero rule also takes code 0. The unenveloped pair accepts an object with neither flag
    // nor code as a bare payload. The integer rule ignores success and refuses 0.0. The last two
    // need success true plus a payload: data that is not null, or a msg that is an object.
    Rule read;
    const char* reply;
    // The form of the payload depends on the rule. The code-zero rule returns the whole reply. The
    // unenveloped pair unwraps data only when it is an object, so a data list comes back inside
    // its whole reply. The integer rule turns missing data, or data that is a list, into an empty
    // object. In a row that throws, this column is not compared, because the exception leaves the
    // comparison first.
    const char* payload;  // what a yes gives
    // The trimming depends on the rule too. The preferring, code-zero, unenveloped and with-data
    // rules trim the message; the verbatim and integer rules keep its outer blanks. The
    // payload-in-msg rule removes inner blanks as well, which turns " 金币 不足 " into "金币不足". The
    // integer and payload-in-msg rules read msg alone, so a text under message does not help and
    // the fallback is used.
    const char* words;    // the error's words; "" for a yes
  };
  // For the unenveloped rule a null code and a null success are not alike. A null code counts as
  // absent, so the reply is accepted as bare; a null success counts as present and not true, so
  // the reply is refused. In the with-data rows, success true is no yes when data is missing or
  // null: the call throws, with the reply's own msg if it has one.
  const Case cases[] = {
      {"preferring message", requireSucceededPreferringMessage, R"({"success":true,"data":[1]})", "[1]", ""},
      {"preferring message", requireSucceededPreferringMessage, R"({"success":false,"msg":"甲","message":"乙"})",
       "null", "乙"},
      {"preferring message", requireSucceededPreferringMessage, R"({"code":0,"data":[1]})", "null", "加载失败"},
      {"or code zero", requireSucceededOrCodeZero, R"({"code":0,"token":"t"})", R"({"code":0,"token":"t"})", ""},
      {"or code zero", requireSucceededOrCodeZero, R"({"success":true,"data":1})", R"({"success":true,"data":1})",
       ""},
      {"or code zero", requireSucceededOrCodeZero, R"({"code":1,"msg":"甲","message":"乙"})", "null", "乙"},
      {"or code zero", requireSucceededOrCodeZero, R"({"success":false,"msg":" 甲 "})", "null", "甲"},
      {"or code zero", requireSucceededOrCodeZero, R"([{"code":0}])", "null", "加载失败"},
      {"or unenveloped", requireSucceededOrUnenveloped, R"({"items":[]})", R"({"items":[]})", ""},
      {"or unenveloped", requireSucceededOrUnenveloped, R"({"data":{"url":"u"}})", R"({"url":"u"})", ""},
      {"or unenveloped", requireSucceededOrUnenveloped, R"({"code":0,"data":{"url":"u"}})", R"({"url":"u"})", ""},
      {"or unenveloped", requireSucceededOrUnenveloped, R"({"success":true,"data":[1]})",
       R"({"success":true,"data":[1]})", ""},
      {"or unenveloped", requireSucceededOrUnenveloped, R"({"code":null,"url":"u"})", R"({"code":null,"url":"u"})",
       ""},
      {"or unenveloped", requireSucceededOrUnenveloped, R"({"success":null,"msg":"甲"})", "null", "甲"},
      {"or unenveloped", requireSucceededOrUnenveloped, R"({"code":3,"message":"乙"})", "null", "乙"},
      {"or unenveloped", requireSucceededOrUnenveloped, R"([1])", "null", "加载失败"},
      {"verbatim", requireSucceededOrUnenvelopedVerbatim, R"({"code":0,"msg":"ok","data":{"deck":1}})",
       R"({"deck":1})", ""},
      {"verbatim", requireSucceededOrUnenvelopedVerbatim, R"({"deck":1})", R"({"deck":1})", ""},
      {"verbatim", requireSucceededOrUnenvelopedVerbatim, R"({"success":true,"data":[1]})",
       R"({"success":true,"data":[1]})", ""},
      {"verbatim", requireSucceededOrUnenvelopedVerbatim, R"({"code":null,"deck":1})", R"({"code":null,"deck":1})",
       ""},
      {"verbatim", requireSucceededOrUnenvelopedVerbatim, R"({"success":false,"message":"专题不存在"})", "null",
       "专题不存在"},
      {"verbatim", requireSucceededOrUnenvelopedVerbatim, R"({"code":500})", "null", "加载失败"},
      {"verbatim", requireSucceededOrUnenvelopedVerbatim, R"({"code":"0"})", "null", "加载失败"},
      {"verbatim", requireSucceededOrUnenvelopedVerbatim, R"({"success":false,"message":null,"msg":" 甲 "})", "null",
       " 甲 "},
      {"verbatim", requireSucceededOrUnenvelopedVerbatim, R"({"success":false,"message":"","msg":"甲"})", "null", ""},
      {"verbatim", requireSucceededOrUnenvelopedVerbatim, R"("deck")", "null", "加载失败"},
      {"integer code zero", requireIntegerCodeZero, R"({"code":0,"msg":"ok","data":{"a":1}})", R"({"a":1})", ""},
      {"integer code zero", requireIntegerCodeZero, R"({"code":0,"data":[1]})", "{}", ""},
      {"integer code zero", requireIntegerCodeZero, R"({"code":0})", "{}", ""},
      {"integer code zero", requireIntegerCodeZero, R"({"code":0.0,"msg":"甲","data":{}})", "null", "甲"},
      {"integer code zero", requireIntegerCodeZero, R"({"code":"0","data":{}})", "null", "加载失败"},
      {"integer code zero", requireIntegerCodeZero, R"({"success":true,"data":{"a":1}})", "null", "加载失败"},
      {"integer code zero", requireIntegerCodeZero, R"({"code":3,"msg":" 乙 ","message":"丙"})", "null", " 乙 "},
      {"integer code zero", requireIntegerCodeZero, R"({"code":3,"msg":null,"message":"丙"})", "null", "加载失败"},
      {"integer code zero", requireIntegerCodeZero, R"([{"code":0}])", "null", "加载失败"},
      {"with data", requireSucceededWithData, R"({"success":true,"data":[]})", "[]", ""},
      {"with data", requireSucceededWithData, R"({"success":true,"data":{"a":1},"msg":"好"})", R"({"a":1})", ""},
      {"with data", requireSucceededWithData, R"({"success":true})", "null", "加载失败"},
      {"with data", requireSucceededWithData, R"({"success":true,"data":null,"msg":" 空 "})", "null", "空"},
      {"with data", requireSucceededWithData, R"({"success":false,"data":[1],"message":"乙"})", "null", "乙"},
      {"with data", requireSucceededWithData, R"({"code":0,"data":[1]})", "null", "加载失败"},
      {"payload in msg", requireSucceededPayloadInMsg, R"({"success":true,"msg":{"id":"r9"}})", R"({"id":"r9"})",
       ""},
      {"payload in msg", requireSucceededPayloadInMsg, R"({"success":true})", "null", "加载失败"},
      {"payload in msg", requireSucceededPayloadInMsg, R"({"success":true,"msg":"已购买"})", "null", "已购买"},
      {"payload in msg", requireSucceededPayloadInMsg, R"({"success":false,"msg":" 金币 不足 "})", "null",
       "金币不足"},
      {"payload in msg", requireSucceededPayloadInMsg, R"({"success":false,"msg":"  "})", "null", "加载失败"},
      {"payload in msg", requireSucceededPayloadInMsg, R"({"success":false,"message":"乙"})", "null", "加载失败"},
  };
  for (const Case& c : cases) {
    // Several rules read the same reply text, so the trace names the rule as well.
    SCOPED_TRACE(std::string(c.rule) + " " + c.reply);
    // Empty unless the rule throws, so a row that expects words also fails when its rule wrongly
    // says yes.
    QString words;
    try {
      EXPECT_EQ(c.read(parsedReply(c.reply), fallback), parsedReply(c.payload));
    } catch (const ServiceError& e) {
      words = e.message();
    }
    EXPECT_EQ(words, QString::fromUtf8(c.words));
  }
}

// A refused count is 0; the home statistics read a refusal's data as null.
TEST(ReplyReadingTest, ACountOrItsDataDegradeToZeroOrNullWhenRefused) {
  struct Case {
    const char* reply;
    const char* data;  // dataWhenSucceeded, null when refused
    int count;         // countOrZero(reply, "count")
  };
  // The count at the top level is taken first and the one inside data only when the first is
  // missing or null: 2 beside 5 gives 2, null beside 5 gives 5. A number written as text is read,
  // so "12" gives 12. A negative count or text that is no number gives 0. Code 0 without success
  // true is a refusal, so its 7 is not used.
  const Case cases[] = {
      {R"({"success":true,"count":7})", "null", 7},
      {R"({"success":true,"data":{"count":"12"}})", R"({"count":"12"})", 12},
      {R"({"success":true,"count":2,"data":{"count":5}})", R"({"count":5})", 2},
      {R"({"success":true,"count":null,"data":{"count":5}})", R"({"count":5})", 5},
      {R"({"success":true,"count":-4})", "null", 0},
      {R"({"success":true,"count":"many"})", "null", 0},
      {R"({"success":false,"count":7,"data":{"count":5}})", "null", 0},
      {R"({"code":0,"count":7})", "null", 0},
      {R"([7])", "null", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    // value_or folds a refusal and a yes without data into the same null, so this column cannot
    // tell them apart; the test of the degrading readers checks that difference.
    EXPECT_EQ(dataWhenSucceeded(parsedReply(c.reply)).value_or(Json()), parsedReply(c.data));
    EXPECT_EQ(countOrZero(parsedReply(c.reply), "count"), c.count);
  }
}

// A flat reply the server said yes to is the reply itself; a refusal is nothing.
TEST(ReplyReadingTest, AFlatReplyIsTheWholeReplyWhenSucceeded) {
  struct Case {
    const char* reply;
    const char* flat;  // flatWhenSucceeded, or null for none
  };
  // Only the boolean true at the top level of an object is a yes here. Code 0 does not replace it,
  // and the reply comes back with its success key still in place.
  const Case cases[] = {
      {R"({"success":true,"isFavorited":false})", R"({"success":true,"isFavorited":false})"},
      {R"({"success":true})", R"({"success":true})"},
      {R"({"success":false,"isFavorited":true})", nullptr},
      {R"({"code":0,"answers":[]})", nullptr},
      {R"({"success":"true"})", nullptr},
      {R"([{"success":true}])", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    const std::optional<Json> flat = flatWhenSucceeded(parsedReply(c.reply));
    // Has to stop the test on a mismatch: the next line builds its expected value from the flat
    // column, which is a null pointer in rows that expect nothing.
    ASSERT_EQ(flat.has_value(), c.flat != nullptr);
    if (flat) EXPECT_EQ(*flat, parsedReply(c.flat));
  }
}

// The readers that degrade: a refusal is nothing, and a payload may come bare.
TEST(ReplyReadingTest, DegradingReadersGiveNothingInsteadOfThrowing) {
  struct Case {
    const char* reply;
    const char* whenSucceeded;  // dataWhenSucceeded, or null for none
    const char* objectOrBare;   // dataObjectOrBareReply(reply, {"a", "b"}), or null for none
  };
  // The second reader ignores the verdict: an object under data is returned even when success is
  // false. Otherwise the reply itself serves as the payload if both wanted keys are present, where
  // a null value counts as present. The envelope keys success, code, msg and message are then
  // removed, while others stay, such as extra or a data list. With a present and b missing there
  // is no payload.
  const Case cases[] = {
      {R"({"success":true,"data":{"x":1},"a":1,"b":2})", R"({"x":1})", R"({"x":1})"},
      {R"({"success":true,"data":[1],"a":1,"b":2,"msg":"好"})", "[1]", R"({"data":[1],"a":1,"b":2})"},
      {R"({"success":true,"a":null,"b":2,"code":0,"message":"好"})", "null", R"({"a":null,"b":2})"},
      {R"({"success":true,"a":1})", "null", nullptr},
      {R"({"success":false,"data":{"x":1}})", nullptr, R"({"x":1})"},
      {R"({"code":0,"a":1,"b":2,"extra":"kept"})", nullptr, R"({"a":1,"b":2,"extra":"kept"})"},
      {R"(["a","b"])", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    const Json reply = parsedReply(c.reply);
    const std::optional<Json> data = dataWhenSucceeded(reply);
    // A yes without data gives an optional that holds JSON null, which is not the same as the
    // empty optional of a refusal.
    EXPECT_EQ(data.has_value(), c.whenSucceeded != nullptr);
    if (data && c.whenSucceeded) {
      EXPECT_EQ(*data, parsedReply(c.whenSucceeded));
    }
    const std::optional<Json> payload = dataObjectOrBareReply(reply, {"a", "b"});
    EXPECT_EQ(payload.has_value(), c.objectOrBare != nullptr);
    // Both sides are checked before the comparison, so a mismatch is reported by the line above
    // and the loop goes on without reading an empty optional or a null pointer.
    if (payload && c.objectOrBare) {
      EXPECT_EQ(*payload, parsedReply(c.objectOrBare));
    }
  }
}

// The mock-exam service says yes only by the number 0 and a present `data`.
TEST(ReplyReadingTest, CodeZeroWithDataIsTheMockExamServicesYes) {
  struct Case {
    const char* envelope;
    const char* data;  // dataWhenCodeZero, or null for none
  };
  // Two conditions must hold: the code is numerically zero, so 0.0 passes and "0" does not, and
  // the key data exists. Its value may be null: data null gives a JSON null, while a reply without
  // the key gives nothing. Success true does not stand in for the code.
  const Case cases[] = {
      {R"({"code":0,"msg":"ok","data":{"x":1}})", R"({"x":1})"},
      {R"({"code":0,"data":null})", "null"},
      {R"({"code":0.0,"data":[1]})", "[1]"},
      {R"({"code":0,"msg":"ok"})", nullptr},
      {R"({"code":"0","data":{"x":1}})", nullptr},
      {R"({"code":1,"data":{"x":1}})", nullptr},
      {R"({"success":true,"data":{"x":1}})", nullptr},
      {R"([0])", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.envelope);
    const std::optional<Json> data = dataWhenCodeZero(parsedReply(c.envelope));
    EXPECT_EQ(data.has_value(), c.data != nullptr);
    if (data && c.data) {
      EXPECT_EQ(*data, parsedReply(c.data));
    }
  }
}

}  // namespace
}  // namespace pellbrook
