/*
 * Checks the readers that turn the server's PDF resource list into typed values. They forgive odd
 * single values, which become an empty value or a dropped item, while a list field of the wrong
 * type makes the whole manifest fail.
 */
#include "data/areas/pdf_resources/pdf_resource_manifest.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/json/json.h"

namespace pellbrook {
namespace {

TEST(PdfResourceManifestTest, CategoryTextsNormalise) {
  // Case and outer blanks are ignored, but the underscore is not optional everywhere:
  // knowledgepoint is accepted, while fillblank and mindmap fall to other.
  const std::vector<std::pair<const char*, PdfResourceCategory>> cases = {
      {"paper", PdfResourceCategory::paper},       {" TestPaper ", PdfResourceCategory::paper},
      {"chapter", PdfResourceCategory::chapter},   {"Knowledge_Point", PdfResourceCategory::knowledge},
      {"knowledgepoint", PdfResourceCategory::knowledge}, {"sprint", PdfResourceCategory::sprint},
      {"fill_blank", PdfResourceCategory::fillBlank}, {"fillblank", PdfResourceCategory::other},
      {"mind_map", PdfResourceCategory::mindMap},  {"mindmap", PdfResourceCategory::other},
      {"", PdfResourceCategory::other},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(normalizePdfResourceCategory(QString::fromUtf8(text)), expected) << text;
  }
}

TEST(PdfResourceManifestTest, ValueReadersAreLenient) {
  using namespace manifest_read;
  EXPECT_EQ(text(Json(" a ")), QStringLiteral("a"));
  EXPECT_EQ(text(Json("NULL")), std::nullopt);
  EXPECT_EQ(text(Json(12)), QStringLiteral("12"));
  EXPECT_EQ(textList(Json::array({" a", nullptr, "", 3})), (QStringList{"a", "3"}));
  EXPECT_EQ(textList(Json("a")), QStringList());
  // A stated zone is kept; a time without one is the server's (UTC+8).
  const QDateTime moment(QDate(2024, 3, 1), QTime(0, 30), QTimeZone::utc());
  EXPECT_EQ(dateTime(Json("2024-03-01T08:30:00+08:00")), moment);
  EXPECT_EQ(dateTime(Json("2024-03-01T00:30:00Z")), moment);
  EXPECT_EQ(dateTime(Json("2024-03-01 08:30")), moment);
  EXPECT_EQ(dateTime(Json("2024-03-01")).value().date(), QDate(2024, 3, 1));
  EXPECT_EQ(dateTime(Json("yesterday")), std::nullopt);
}

TEST(PdfResourceManifestTest, ItemsWithoutIdOrTitleAreDroppedAndWrongListsFail) {
  // Of four items one survives: b has a blank title, the next has no id, and junk is not an
  // object. The stray 5 among the categories does not make the parse fail.
  const Json payload = {
      {"subjectId", "s1"},
      {"updatedAt", "2024-05-06T07:08:09Z"},
      {"categories", Json::array({Json{{"key", "paper"}}, 5})},
      {"items", Json::array({Json{{"id", "a"}, {"title", "真题"}, {"category", "testpaper"}, {"format", "PDF"},
                                  {"order", "3"}, {"hasDownload", 1}},
                             Json{{"id", "b"}, {"title", "  "}}, Json{{"title", "no id"}}, "junk"})},
  };
  const auto manifest = PdfResourceManifest::fromJson(payload);
  ASSERT_EQ(manifest.items.size(), 1u);
  EXPECT_EQ(manifest.items[0].category, PdfResourceCategory::paper);
  EXPECT_EQ(manifest.items[0].format, QStringLiteral("pdf"));
  EXPECT_EQ(manifest.items[0].order, 3);
  EXPECT_EQ(manifest.items[0].hasDownload, true);
  // An absent flag stays unset, which is different from a stated false.
  EXPECT_EQ(manifest.items[0].hasPreview, std::nullopt);
  ASSERT_TRUE(manifest.updatedAt);
  // A missing list counts as empty; a present one of the wrong type throws.
  EXPECT_TRUE(PdfResourceManifest::fromJson(Json::object()).items.empty());
  EXPECT_THROW(PdfResourceManifest::fromJson(Json{{"items", Json::object()}}), std::invalid_argument);
  EXPECT_THROW(PdfResourceManifest::fromJson(Json{{"categories", "x"}}), std::invalid_argument);
}

}  // namespace
}  // namespace pellbrook
