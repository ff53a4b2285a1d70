/*
 * Checks how cheat articles are read from JSON, sorted into tabs, given badges and liked. Reading
 * a single article is strict and throws JsonFieldError, and readCheatList builds on that by
 * dropping the elements that fail, while a reply that holds no list raises a ServiceError. The
 * tabs come from cheatCategories, whose ids are the values cheatsInCategory filters by. The tests
 * work on values only and share nothing but small helpers.
 */
#include "data/areas/cheats/cheat_records.h"

#include <gtest/gtest.h>

#include "core/errors/app_error.h"
#include "core/json/json_fields.h"

namespace pellbrook {
namespace {

// Cases written as JSON text stay close to a server reply and can be printed when a check fails.
Json cheatsParsed(const char* text) { return Json::parse(text); }

QStringList cheatIds(const std::vector<CheatItem>& items) {
  QStringList ids;
  for (const CheatItem& item : items) ids << item.id;
  return ids;
}

TEST(CheatRecordsTest, AnArticleReadsPascalCaseFirstThenCamelCaseThenItsDefault) {
  const CheatItem pascal = CheatItem::fromJson(cheatsParsed(R"({
      "Id":"c1","id":"ignored","Title":"标题","ContentPreview":"预览","Order":3,"IsTop":true,"HotLevel":2,
      "ViewCount":10,"LikeCount":4,"HasLiked":true,"CategoryId":"general","SubjectId":"sub-rs"})"));
  EXPECT_EQ(pascal.id, "c1");
  EXPECT_EQ(pascal.title, "标题");
  EXPECT_EQ(pascal.contentPreview, "预览");
  EXPECT_EQ(pascal.order, 3);
  EXPECT_TRUE(pascal.isTop);
  EXPECT_EQ(pascal.hotLevel, 2);
  EXPECT_EQ(pascal.viewCount, 10);
  EXPECT_EQ(pascal.likeCount, 4);
  EXPECT_TRUE(pascal.hasLiked);
  EXPECT_EQ(pascal.categoryId, "general");
  EXPECT_EQ(pascal.subjectId, "sub-rs");

  // Null counts as missing at each step: a null Id gives way to id, and a null Content with no
  // content beside it ends as the empty default.
  const CheatItem camel = CheatItem::fromJson(cheatsParsed(R"({"Id":null,"id":"c2","likeCount":7,"Content":null})"));
  EXPECT_EQ(camel.id, "c2") << "a null PascalCase value falls back to camelCase";
  EXPECT_EQ(camel.likeCount, 7);
  EXPECT_EQ(camel.content, "");
  EXPECT_FALSE(camel.isTop);
  EXPECT_EQ(camel.hotLevel, 0);
}

TEST(CheatRecordsTest, AValueOfAnotherKindIsRefused) {
  // One case for each mismatch: a number for a text, a text for a number, a number for a flag, a
  // fraction for a whole number, and a list for the object itself. Nothing is converted, unlike in
  // the lenient readers.
  for (const char* text : {R"({"Id":7})", R"({"LikeCount":"7"})", R"({"IsTop":1})", R"({"hotLevel":1.5})", "[1]"}) {
    EXPECT_THROW(CheatItem::fromJson(cheatsParsed(text)), JsonFieldError) << text;
  }
}

TEST(CheatRecordsTest, TheListSkipsUnreadableArticlesAndRefusesAnythingButAList) {
  EXPECT_EQ(cheatIds(readCheatList(cheatsParsed(R"([{"Id":"a"},{"id":"b"}])"))), (QStringList{"a", "b"}));
  // The list may stand alone or under "data"; the other keys beside it are ignored.
  EXPECT_EQ(cheatIds(readCheatList(cheatsParsed(R"({"data":[{"Id":"a"}],"total":1})"))), (QStringList{"a"}));
  // Three elements are dropped for different reasons: a numeric Id, an element that is no object,
  // and a readable Id beside an unreadable HotLevel. The last one shows that a single wrong field
  // costs the whole article.
  EXPECT_EQ(cheatIds(readCheatList(cheatsParsed(R"([{"Id":"a"},{"Id":5},"text",{"Id":"d","HotLevel":"x"},{"Id":"e"}])"))),
            (QStringList{"a", "e"}))
      << "one wrong element does not hide the rest";
  // Null is refused here too and does not stand for an empty list. A list under another key than
  // "data" is not looked for.
  for (const char* text : {R"({"items":[]})", R"({"data":{"x":1}})", "null", R"("list")", "7"}) {
    try {
      readCheatList(cheatsParsed(text));
      ADD_FAILURE() << text;
    } catch (const ServiceError& e) {
      EXPECT_EQ(e.message(), "秘籍列表响应格式错误") << text;
    }
  }
}

TEST(CheatRecordsTest, TabsNameTheSubjectByItsShortName) {
  struct Case {
    std::optional<Subject> subject;
    QStringList labels;
  };
  // Without a subject there are only the two fixed tabs. The last subject has no short name and
  // keeps its full one; it shares the words 项目管理 with the subject before it but must not be given
  // that subject's label.
  const Case cases[] = {
      {std::nullopt, {"全部", "软考"}},
      {Subject{"s1", "中级 软件设计师", 1}, {"全部", "软考", "软设"}},
      {Subject{"s2", "中级 网络工程师", 2}, {"全部", "软考", "网工"}},
      {Subject{"s3", "高级 系统架构设计师", 3}, {"全部", "软考", "系架"}},
      {Subject{"s4", "高级 信息系统项目管理师", 4}, {"全部", "软考", "高项"}},
      {Subject{"s5", "中级 系统集成项目管理工程师", 5}, {"全部", "软考", "中级 系统集成项目管理工程师"}},
  };
  for (const Case& c : cases) {
    QStringList labels;
    for (const CheatCategory& tab : cheatCategories(c.subject)) labels << tab.shortName;
    EXPECT_EQ(labels, c.labels) << (c.subject ? c.subject->name.toStdString() : "none");
  }
  // The third tab carries the subject's own id, which is what its articles are matched by.
  const auto tabs = cheatCategories(Subject{"s1", "中级 软件设计师", 1});
  EXPECT_EQ(tabs[0].id, "all");
  EXPECT_EQ(tabs[1].id, "general");
  EXPECT_EQ(tabs[2].id, "s1");
  EXPECT_EQ(tabs[2].name, "中级 软件设计师");
}

CheatItem tipIn(const char* id, const char* categoryId, const char* subjectId) {
  CheatItem item;
  item.id = QString::fromLatin1(id);
  item.categoryId = QString::fromLatin1(categoryId);
  item.subjectId = QString::fromLatin1(subjectId);
  return item;
}

TEST(CheatRecordsTest, ASubjectsTabShowsTheGeneralArticlesAndItsOwn) {
  const std::vector<CheatItem> items{
      tipIn("empty", "rs", ""),                  // no subject: general
      tipIn("marked", "x", "general"),           // the subject "general"
      tipIn("own", "rs", "s1"),                  // the subject's, not general
      tipIn("other-general", "general", "s2"),   // another subject's, but in the general category
      tipIn("other", "wg", "s2"),
  };
  struct Case {
    const char* tab;
    QStringList shown;
  };
  // A subject's tab is the general articles plus those with its subjectId, so "own" is missing
  // under s2 and "other" under s1. "other-general" appears under both because its category alone
  // makes it general. The order of the items is kept.
  const Case cases[] = {
      {"all", {"empty", "marked", "own", "other-general", "other"}},
      {"general", {"empty", "marked", "other-general"}},
      {"s1", {"empty", "marked", "own", "other-general"}},
      {"s2", {"empty", "marked", "other-general", "other"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cheatIds(cheatsInCategory(items, QString::fromLatin1(c.tab))), c.shown) << c.tab;
  }
}

TEST(CheatRecordsTest, HotLevelsOneToThreeCarryABadge) {
  struct Case {
    qint64 level;
    const char* text;  // "" for none
    CheatHotBadge::Heat heat;
  };
  // The empty heat in the rows without a badge is only a filler; the loop compares text and heat
  // only when a badge exists.
  const Case cases[] = {{0, "", {}},
                        {1, "热门", CheatHotBadge::Heat::hot},
                        {2, "热门", CheatHotBadge::Heat::hotter},
                        {3, "超热", CheatHotBadge::Heat::hottest},
                        {4, "", {}},
                        {-1, "", {}}};
  for (const Case& c : cases) {
    const auto badge = cheatHotBadge(c.level);
    EXPECT_EQ(badge.has_value(), *c.text != '\0') << c.level;
    if (badge) {
      EXPECT_EQ(badge->text, QString::fromUtf8(c.text)) << c.level;
      EXPECT_EQ(badge->heat, c.heat) << c.level;
    }
  }
}

TEST(CheatRecordsTest, AnArticleShowsTheViewsBeforeThisOne) {
  const CheatArticle article =
      CheatArticle::fromJson(cheatsParsed(R"({"Title":"T","content":"B","ViewCount":5,"likeCount":2,"hasLiked":true})"));
  EXPECT_EQ(article.title, "T");
  EXPECT_EQ(article.content, "B");
  // The server's count already includes this view, so 5 is shown as 4.
  EXPECT_EQ(article.shownViewCount(), 4);
  EXPECT_EQ(article.likeCount, 2);
  EXPECT_TRUE(article.hasLiked);
  // The subtraction stops at zero, which also covers counts of 0 and below.
  for (const auto& [views, shown] : {std::pair{1, 0}, std::pair{0, 0}, std::pair{-3, 0}}) {
    CheatArticle counted;
    counted.viewCount = views;
    EXPECT_EQ(counted.shownViewCount(), shown) << views;
  }
  EXPECT_THROW(CheatArticle::fromJson(cheatsParsed(R"({"Title":3})")), JsonFieldError);
  EXPECT_THROW(CheatArticle::fromJson(cheatsParsed(R"({"ViewCount":"5"})")), JsonFieldError);
  EXPECT_THROW(CheatArticle::fromJson(cheatsParsed(R"({"HasLiked":"yes"})")), JsonFieldError);
}

TEST(CheatRecordsTest, ALikeTakesTheServersWordElseFlipsAndNeverGoesBelowZero) {
  struct Case {
    const char* reply;
    bool wasLiked;
    qint64 wasCount;
    CheatLikeState after;
  };
  // A likeCount in the reply wins over LikeCount, and both win over local counting. Without a
  // usable number the count moves by one only if the liked state changes: "8" as a text is
  // ignored, so 1 becomes 2, while hasLiked true on an article already liked leaves 5 alone. Only
  // the camelCase hasLiked is heeded; HasLiked false is passed over, so the state flips to liked
  // and 5 becomes 6. Counts end at 0 at the lowest.
  const Case cases[] = {
      {R"({"success":true})", false, 3, {true, 4, ""}},
      {R"({"success":true})", true, 3, {false, 2, ""}},
      {R"({"success":true})", true, 0, {false, 0, ""}},
      {R"({"success":true,"likeCount":7})", false, 1, {true, 7, ""}},
      {R"({"success":true,"likeCount":7,"LikeCount":9})", false, 1, {true, 7, ""}},
      {R"({"success":true,"LikeCount":9})", false, 1, {true, 9, ""}},
      {R"({"success":true,"likeCount":-2})", true, 1, {false, 0, ""}},
      {R"({"success":true,"likeCount":"8"})", false, 1, {true, 2, ""}},
      {R"({"success":true,"hasLiked":true})", true, 5, {true, 5, ""}},
      {R"({"success":true,"HasLiked":false})", false, 5, {true, 6, ""}},
      {R"({"success":true,"hasLiked":false,"msg":"已取消"})", true, 5, {false, 4, "已取消"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readCheatLike(cheatsParsed(c.reply), c.wasLiked, c.wasCount), c.after) << c.reply;
  }
}

TEST(CheatRecordsTest, ABodyIsHtmlWhenItHoldsATagInAnyCase) {
  // A letter or a slash has to follow the "<" directly. That keeps comparisons such as "a < b" and
  // the "<1>" case as plain text, while a lone closing tag or a tag in the middle of a text is
  // enough for HTML.
  const std::pair<const char*, bool> cases[] = {
      {"<p>段落</p>", true},          {"<P>大写</P>", true},    {"文字<br/>换行", true},
      {"</div>", true},               {"# 标题\n正文", false},  {"a < b 且 b > c", false},
      {"<1>", false},                 {"纯文本", false},        {"<img src='x.png'>", true},
  };
  for (const auto& [body, html] : cases) EXPECT_EQ(cheatBodyIsHtml(QString::fromUtf8(body)), html) << body;
}

}  // namespace
}  // namespace pellbrook
