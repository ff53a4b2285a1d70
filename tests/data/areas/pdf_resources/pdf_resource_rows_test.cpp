/*
 * Checks the rows shown for PDF resources, from building them to displaying them. A row starts as
 * a catalogue entry or as a material; merging lets a material take over the catalogue row it links
 * to, and sorting and filtering then arrange the result. The later tests feed single rows to the
 * helpers that decide the badge, the preview, the download and the descriptive text. Small
 * builders fill in a few fields, and tables of cases carry the inputs beside the wanted results.
 */
#include "data/areas/pdf_resources/pdf_resource_rows.h"

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "support/fixed_shown_time_zone.h"

namespace pellbrook {
namespace {

using Cat = PdfResourceCategory;  // short, for the tables

PdfResourceItem pdfMaterialOf(const QString& id, Cat category, const QString& title) {
  PdfResourceItem item;
  item.id = id;
  item.category = category;
  item.title = title;
  return item;
}

// The key is made from category and title, not from an id as in merged rows, so rows in one table
// stay distinct as long as their titles differ.
PdfResourceViewItem pdfRowOf(Cat category, qint64 order, const QString& title) {
  PdfResourceViewItem row;
  row.key = pdfResourceCategoryKey(category) + QLatin1Char(':') + title;
  row.category = category;
  row.order = order;
  row.title = title;
  return row;
}

QStringList pdfTitlesOf(const std::vector<PdfResourceViewItem>& rows) {
  QStringList titles;
  for (const auto& r : rows) titles << r.title;
  return titles;
}

QStringList pdfKeysOf(const std::vector<PdfResourceViewItem>& rows) {
  QStringList keys;
  for (const auto& r : rows) keys << r.key;
  return keys;
}

// Returns a reference into the caller's vector, so that vector has to outlive it. A missing key
// throws, which GoogleTest reports as a failure, and of two equal keys the first is found.
const PdfResourceViewItem& pdfRowWithKey(const std::vector<PdfResourceViewItem>& rows, const QString& key) {
  for (const auto& r : rows) {
    if (r.key == key) return r;
  }
  throw std::runtime_error("no row " + key.toStdString());
}

TEST(PdfResourceRowsTest, CatalogueEntryBecomesAPlaceholderRow) {
  struct Case {
    qint64 count;
    std::optional<QString> subtitle;
  };
  // The count becomes a subtitle only when it is positive: 12 gives 12题, while 0 and -3 give no
  // subtitle at all, not an empty one.
  for (const Case& c : {Case{0, std::nullopt}, Case{1, QStringLiteral("1题")}, Case{12, QStringLiteral("12题")},
                        Case{-3, std::nullopt}}) {
    const auto row = PdfResourceViewItem::fromCatalog(Cat::chapter, {"c1", "第一章", 4, c.count});
    EXPECT_EQ(row.subtitle, c.subtitle) << c.count;
    EXPECT_EQ(row.key, QStringLiteral("chapter:c1"));
    EXPECT_EQ(row.catalogId, QStringLiteral("c1"));
    EXPECT_EQ(row.resourceId, std::nullopt);
    EXPECT_EQ(row.title, QStringLiteral("第一章"));
    EXPECT_EQ(row.format, QStringLiteral("pdf"));
    EXPECT_EQ(row.order, 4);
    EXPECT_EQ(row.source, PdfResourceSource::catalog);
    EXPECT_TRUE(row.tags.isEmpty());
    // An optional flag inside || tests whether it holds a value, so a stored false would fail here
    // too; the placeholder must leave these fields unset.
    EXPECT_FALSE(row.hasDownload || row.hasPreview || row.previewUrl || row.thumbnailUrl || row.updatedAt);
  }
}

TEST(PdfResourceRowsTest, MaterialAloneKeepsEveryFieldUnderItsOwnKey) {
  PdfResourceItem item = pdfMaterialOf("r9", Cat::sprint, "冲刺卷");
  item.subtitle = "sub";
  item.thumbnailUrl = "http://t/c.png";
  item.previewUrl = "http://t/p.pdf";
  item.hasPreview = false;
  item.hasDownload = true;
  item.format = "html";
  item.order = -2;
  item.tags = {"a", "b"};
  item.updatedAt = QDateTime(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC);
  // The chapter link has no effect here: a material turned into a row alone is keyed by its own
  // id.
  item.chapterId = "c1";
  const auto row = PdfResourceViewItem::fromResource(item);
  EXPECT_EQ(row.key, QStringLiteral("resource:r9"));
  EXPECT_EQ(row.resourceId, QStringLiteral("r9"));
  EXPECT_EQ(row.catalogId, std::nullopt);
  EXPECT_EQ(row.source, PdfResourceSource::resource);
  EXPECT_EQ(row.category, Cat::sprint);
  EXPECT_EQ(row.subtitle, QStringLiteral("sub"));
  EXPECT_EQ(row.thumbnailUrl, item.thumbnailUrl);
  EXPECT_EQ(row.previewUrl, item.previewUrl);
  EXPECT_EQ(row.hasPreview, false);
  EXPECT_EQ(row.hasDownload, true);
  EXPECT_EQ(row.format, QStringLiteral("html"));
  EXPECT_EQ(row.order, -2);
  EXPECT_EQ(row.tags, (QStringList{"a", "b"}));
  EXPECT_EQ(row.updatedAt, item.updatedAt);
}

TEST(PdfResourceRowsTest, MergingTakesTheMaterialsFieldsButKeepsTheRowsIdentity) {
  PdfResourceViewItem catalogRow = PdfResourceViewItem::fromCatalog(Cat::chapter, {"c1", "第一章", 3, 12});
  catalogRow.previewUrl = "http://old/p.pdf";  // a field the item lacks is the item's (none)
  struct Case {
    const char* name;
    QString title;
    std::optional<QString> subtitle;
    QString wantTitle;
    std::optional<QString> wantSubtitle;
  };
  // Words are replaced only by words: an absent subtitle and a present but empty one are treated
  // alike.
  const Case cases[] = {
      {"item words win", "讲义", QStringLiteral("新"), "讲义", QStringLiteral("新")},
      {"empty title keeps the row's", "", QStringLiteral("新"), "第一章", QStringLiteral("新")},
      {"no subtitle keeps the count", "讲义", std::nullopt, "讲义", QStringLiteral("12题")},
      {"empty subtitle keeps the count", "讲义", QString(), "讲义", QStringLiteral("12题")},
  };
  for (const Case& c : cases) {
    PdfResourceItem item = pdfMaterialOf("r1", Cat::sprint, c.title);
    item.subtitle = c.subtitle;
    item.order = 8;
    // The merge returns a new row and leaves catalogRow as it was. The second case relies on that:
    // it expects 第一章 after the first case merged the title 讲义.
    const auto merged = catalogRow.mergeResource(item);
    EXPECT_EQ(merged.title, c.wantTitle) << c.name;
    EXPECT_EQ(merged.subtitle, c.wantSubtitle) << c.name;
    EXPECT_EQ(merged.key, QStringLiteral("chapter:c1")) << c.name;
    EXPECT_EQ(merged.catalogId, QStringLiteral("c1")) << c.name;
    EXPECT_EQ(merged.resourceId, QStringLiteral("r1")) << c.name;
    // The category becomes the material's while the key keeps the chapter prefix, so a key's
    // prefix does not tell a row's present category.
    EXPECT_EQ(merged.category, Cat::sprint) << c.name;
    EXPECT_EQ(merged.order, 8) << c.name;
    EXPECT_EQ(merged.previewUrl, std::nullopt) << c.name;
    EXPECT_EQ(merged.source, PdfResourceSource::merged) << c.name;
  }
}

// Two of these six entries are unusable, one without an id and one without a title, which leaves
// four rows.
PdfResourceCatalogs pdfSampleCatalogs() {
  PdfResourceCatalogs catalogs;
  catalogs.papers = {{"p1", "2023上午", 1, 75}, {"", "无号", 2, 1}, {"p3", "", 3, 1}};
  catalogs.chapters = {{"c1", "第一章", 1, 12}, {"c2", "第二章", 2, 0}};
  catalogs.knowledgePoints = {{"k1", "进程", 1, 5}};
  return catalogs;
}

TEST(PdfResourceRowsTest, MergeLinksItemsByTheirFirstLinkOnly) {
  struct Case {
    const char* name;
    std::optional<QString> paper, chapter, knowledge;
    QString wantKey;  // the row the item ends up in
  };
  // The links are tried as paper, chapter, knowledge point, and the first one that is not empty
  // decides alone. With p9 and c1 the unknown paper settles it, so the material gets its own row
  // though c1 exists; with an empty paper link and c2, the chapter is used.
  const Case cases[] = {
      {"paper", "p1", std::nullopt, std::nullopt, "paper:p1"},
      {"paper wins over chapter", "p1", "c1", std::nullopt, "paper:p1"},
      {"unknown paper is never tried as chapter", "p9", "c1", std::nullopt, "resource:r1"},
      {"empty paper link falls through", "", "c2", std::nullopt, "chapter:c2"},
      {"knowledge point", std::nullopt, std::nullopt, "k1", "knowledge:k1"},
      {"unknown knowledge point", std::nullopt, std::nullopt, "k9", "resource:r1"},
      {"no link", std::nullopt, std::nullopt, std::nullopt, "resource:r1"},
      {"skipped catalogue entry is not linked", "p3", std::nullopt, std::nullopt, "resource:r1"},
  };
  for (const Case& c : cases) {
    PdfResourceItem item = pdfMaterialOf("r1", Cat::chapter, "资料");
    item.testPaperId = c.paper;
    item.chapterId = c.chapter;
    item.knowledgePointId = c.knowledge;
    const auto rows = mergePdfResourceItems({std::nullopt, {item}}, pdfSampleCatalogs());
    // four catalogue rows (two skipped), plus one when the item stands alone
    EXPECT_EQ(rows.size(), c.wantKey.startsWith("resource:") ? 5u : 4u) << c.name;
    EXPECT_EQ(pdfRowWithKey(rows, c.wantKey).resourceId, QStringLiteral("r1")) << c.name;
  }
}

// Both materials link to c1 and are merged one after the other. The second replaces the address
// and tags of the first with its own empty ones, while title and subtitle survive because it
// brings no words for them.
TEST(PdfResourceRowsTest, MergeSkipsNamelessEntriesAndTheLastItemOfARowDecides) {
  PdfResourceItem first = pdfMaterialOf("r1", Cat::chapter, "讲义一");
  first.chapterId = "c1";
  first.previewUrl = "http://a/1.pdf";
  first.tags = {"x"};
  PdfResourceItem second = pdfMaterialOf("r2", Cat::chapter, "");
  second.chapterId = "c1";
  second.format = "image";
  // Order 5 moves the c1 row behind c2, whose order is 2, as the key list below expects.
  second.order = 5;
  const auto rows = mergePdfResourceItems({std::nullopt, {first, second}}, pdfSampleCatalogs());
  EXPECT_EQ(pdfKeysOf(rows), (QStringList{"paper:p1", "chapter:c2", "chapter:c1", "knowledge:k1"}));
  const auto& merged = pdfRowWithKey(rows, "chapter:c1");
  EXPECT_EQ(merged.resourceId, QStringLiteral("r2"));
  EXPECT_EQ(merged.title, QStringLiteral("讲义一"));  // the second has no title: the first's stays
  EXPECT_EQ(merged.previewUrl, std::nullopt);
  EXPECT_TRUE(merged.tags.isEmpty());
  EXPECT_EQ(merged.format, QStringLiteral("image"));
  EXPECT_EQ(merged.subtitle, QStringLiteral("12题"));
}

TEST(PdfResourceRowsTest, DuplicateCatalogueKeysKeepBothRowsAndLinkTheLater) {
  PdfResourceCatalogs catalogs;
  // With one id listed twice, a link reaches the later entry; the earlier row stays as a plain
  // placeholder.
  catalogs.chapters = {{"c1", "旧", 1, 0}, {"c1", "新", 2, 0}};
  PdfResourceItem item = pdfMaterialOf("r1", Cat::chapter, "");
  item.chapterId = "c1";
  item.order = 2;
  const auto rows = mergePdfResourceItems({std::nullopt, {item}}, catalogs);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(pdfTitlesOf(rows), (QStringList{"旧", "新"}));
  EXPECT_EQ(rows[0].source, PdfResourceSource::catalog);
  EXPECT_EQ(rows[1].source, PdfResourceSource::merged);
}

TEST(PdfResourceRowsTest, AMaterialMovesItsCatalogueRowIntoItsCategory) {
  PdfResourceItem item = pdfMaterialOf("r1", Cat::sprint, "冲刺");
  item.chapterId = "c1";
  const auto rows = mergePdfResourceItems({std::nullopt, {item}}, pdfSampleCatalogs());
  const auto& row = pdfRowWithKey(rows, "chapter:c1");
  EXPECT_EQ(row.category, Cat::sprint);
  EXPECT_EQ(rows.back().key, QStringLiteral("chapter:c1"));  // sorted after the knowledge points
  EXPECT_EQ(filterPdfResourceItems(rows, Cat::sprint, "").size(), 1u);
  // The title does match the keyword, so the empty result is due to the category the row has left.
  EXPECT_TRUE(filterPdfResourceItems(rows, Cat::chapter, "冲刺").empty());
}

TEST(PdfResourceRowsTest, SortOrdersByNegativesCategoryOrderAndTitle) {
  struct Case {
    const char* name;
    std::vector<PdfResourceViewItem> rows;
    QStringList want;
  };
  // Negative orders form a group ahead of the rest, compared by number first: -5, then -1, then 0.
  // From zero upward the category comes first, and only within it the order. Papers run downward
  // in both order and title, so 2024 precedes 2022, while chapter orders run upward. Titles
  // compare by code unit, where B is 66, a is 97 and b is 98.
  const std::vector<Case> cases = {
      {"negatives first, smaller first, whatever the category",
       {pdfRowOf(Cat::paper, 0, "p0"), pdfRowOf(Cat::other, -1, "o-1"), pdfRowOf(Cat::chapter, -5, "c-5")},
       {"c-5", "o-1", "p0"}},
      {"equal negatives fall back to the category",
       {pdfRowOf(Cat::other, -1, "o"), pdfRowOf(Cat::paper, -1, "p")},
       {"p", "o"}},
      {"category weight",
       {pdfRowOf(Cat::other, 0, "o"), pdfRowOf(Cat::mindMap, 0, "m"), pdfRowOf(Cat::fillBlank, 0, "f"),
        pdfRowOf(Cat::sprint, 0, "s"), pdfRowOf(Cat::knowledge, 0, "k"), pdfRowOf(Cat::chapter, 0, "c"),
        pdfRowOf(Cat::paper, 0, "p")},
       {"p", "c", "k", "s", "f", "m", "o"}},
      {"papers by larger order", {pdfRowOf(Cat::paper, 3, "a"), pdfRowOf(Cat::paper, 7, "b")}, {"b", "a"}},
      {"chapters by smaller order", {pdfRowOf(Cat::chapter, 7, "a"), pdfRowOf(Cat::chapter, 3, "b")}, {"b", "a"}},
      {"papers of equal order by title descending",
       {pdfRowOf(Cat::paper, 1, "2022"), pdfRowOf(Cat::paper, 1, "2024"), pdfRowOf(Cat::paper, 1, "2023")},
       {"2024", "2023", "2022"}},
      {"others by title ascending, code unit by code unit",
       {pdfRowOf(Cat::other, 1, "b"), pdfRowOf(Cat::other, 1, "B"), pdfRowOf(Cat::other, 1, "a")},
       {"B", "a", "b"}},
  };
  for (const Case& c : cases) {
    // Copied before the call so that a sort in place would show up as a difference.
    const auto input = c.rows;
    EXPECT_EQ(pdfTitlesOf(sortPdfResourceItems(c.rows)), c.want) << c.name;
    EXPECT_EQ(pdfTitlesOf(c.rows), pdfTitlesOf(input)) << c.name;  // the input is not touched
  }
}

TEST(PdfResourceRowsTest, FilterSearchesWordsNotFormatsIdsOrDates) {
  // The format, the id and the date hold texts that none of the searched fields contain, so a hit
  // on pdf, zzid or 2024 could only come from a field that must not be searched.
  PdfResourceViewItem tagged = pdfRowOf(Cat::mindMap, 1, "Network Map");
  tagged.subtitle = "OSI 七层";
  tagged.tags = {"Routing"};
  tagged.format = "pdf";
  tagged.resourceId = "zzid";
  tagged.updatedAt = QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC);
  const std::vector<PdfResourceViewItem> rows = {pdfRowOf(Cat::paper, 2, "2023上午"), pdfRowOf(Cat::paper, 1, "2022下午"),
                                                 pdfRowOf(Cat::chapter, 1, "第一章"), tagged};
  struct Case {
    const char* name;
    std::optional<Cat> category;
    QString keyword;
    QStringList want;
  };
  // No title contains 试卷 or mind_map, so those hits come from the category's label and key.
  // Results keep the order of the input. In the last case 2023 matches a paper, but the category
  // asks for chapters, and both conditions have to hold.
  const Case cases[] = {
      {"nothing filters nothing", std::nullopt, "", {"2023上午", "2022下午", "第一章", "Network Map"}},
      {"blanks filter nothing", std::nullopt, "   ", {"2023上午", "2022下午", "第一章", "Network Map"}},
      {"category", Cat::paper, "", {"2023上午", "2022下午"}},
      {"category without rows", Cat::sprint, "", {}},
      {"label", std::nullopt, "试卷", {"2023上午", "2022下午"}},
      {"category key", std::nullopt, "mind_map", {"Network Map"}},
      {"title in any case, trimmed", std::nullopt, "  NETWORK ", {"Network Map"}},
      {"subtitle", std::nullopt, "osi", {"Network Map"}},
      {"tag", std::nullopt, "routing", {"Network Map"}},
      {"format is not searched", std::nullopt, "pdf", {}},
      {"ids are not searched", std::nullopt, "zzid", {}},
      {"dates are not searched", std::nullopt, "2024", {}},
      {"category and keyword together", Cat::chapter, "2023", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pdfTitlesOf(filterPdfResourceItems(rows, c.category, c.keyword)), c.want) << c.name;
  }
}

TEST(PdfResourceRowsTest, AudioIsAnHtmlMaterialThatSaysSo) {
  struct Case {
    const char* name;
    QString format, title;
    std::optional<QString> subtitle;
    QStringList tags;
    bool audio;
  };
  // Two things are needed: the format html, compared without blanks or case, and the word 音频 or
  // audio in the title, subtitle or a tag. The last two cases each miss one of them.
  const Case cases[] = {
      {"html titled 音频", "html", "第一讲音频", std::nullopt, {}, true},
      {"format trimmed and in any case", " HTML ", "Audio lesson", std::nullopt, {}, true},
      {"subtitle", "html", "第一讲", QStringLiteral("音频版"), {}, true},
      {"tag", "html", "第一讲", std::nullopt, {"AUDIO"}, true},
      {"html without the words", "html", "第一讲", std::nullopt, {}, false},
      {"pdf titled 音频", "pdf", "音频", std::nullopt, {}, false},
  };
  for (const Case& c : cases) {
    PdfResourceViewItem row = pdfRowOf(Cat::other, 0, c.title);
    row.format = c.format;
    row.subtitle = c.subtitle;
    row.tags = c.tags;
    EXPECT_EQ(isAudioPdfResource(row), c.audio) << c.name;
  }
}

TEST(PdfResourceRowsTest, TheFormatBadgeIsInWordsUsersRead) {
  // Known formats have fixed words; an unknown one is shown in capitals, and an empty one gives no
  // badge text. Blanks and case are dropped before the lookup.
  const std::pair<QString, QString> cases[] = {
      {"pdf", "PDF"}, {" PDF ", "PDF"}, {"image", "图片"}, {"IMAGE", "图片"},
      {"html", "网页"}, {"docx", "DOCX"}, {"", ""},
  };
  for (const auto& [format, badge] : cases) {
    PdfResourceViewItem row = pdfRowOf(Cat::other, 0, QStringLiteral("第一讲"));
    row.format = format;
    EXPECT_EQ(pdfResourceFormatLabel(row), badge) << format.toStdString();
  }
  // Audio has to be recognised before the format is translated, or this row would read 网页 like
  // other html.
  PdfResourceViewItem audio = pdfRowOf(Cat::other, 0, QStringLiteral("第一讲音频"));
  audio.format = QStringLiteral("html");
  EXPECT_EQ(pdfResourceFormatLabel(audio), "音频");
}

TEST(PdfResourceRowsTest, PreviewAndDownloadFlags) {
  struct Case {
    const char* name;
    std::optional<bool> hasPreview, hasDownload;
    std::optional<QString> previewUrl, resourceId;
    bool canPreview, downloadable;
  };
  // With a flag unset, having a resource id is enough for both actions, and a preview address that
  // is not empty is enough for previewing alone. A stated false comes first, as in the third case,
  // where an address and an id are present and the preview is still refused.
  const Case cases[] = {
      {"catalogue placeholder", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false},
      {"online material", std::nullopt, std::nullopt, std::nullopt, QStringLiteral("r"), true, true},
      {"server says no preview despite an address", false, std::nullopt, QStringLiteral("http://a/b.pdf"),
       QStringLiteral("r"), false, true},
      {"server says preview on a placeholder", true, std::nullopt, std::nullopt, std::nullopt, true, false},
      {"preview address on a placeholder", std::nullopt, std::nullopt, QStringLiteral("http://a/b.pdf"),
       std::nullopt, true, false},
      {"empty preview address on a placeholder", std::nullopt, std::nullopt, QString(), std::nullopt, false,
       false},
      {"server says no download", std::nullopt, false, std::nullopt, QStringLiteral("r"), true, false},
      {"server says download", std::nullopt, true, std::nullopt, QStringLiteral("r"), true, true},
  };
  for (const Case& c : cases) {
    PdfResourceViewItem row = pdfRowOf(Cat::other, 0, "x");
    row.hasPreview = c.hasPreview;
    row.hasDownload = c.hasDownload;
    row.previewUrl = c.previewUrl;
    row.resourceId = c.resourceId;
    EXPECT_EQ(canPreviewPdfResource(row), c.canPreview) << c.name;
    EXPECT_EQ(isPdfResourceDownloadable(row), c.downloadable) << c.name;
  }
}

TEST(PdfResourceRowsTest, PreviewTargetPrefersAPdfThenTheCoverThenTheAddress) {
  struct Case {
    const char* name;
    QString format;
    std::optional<QString> previewUrl, thumbnailUrl;
    std::optional<PdfResourcePreviewTarget> want;
  };
  // An address is tried first if the format is pdf or its path ends in .pdf in any case, the query
  // being ignored: B.PDF?x=1 qualifies although the format is Doc. Otherwise the cover is used,
  // reported as image, and only without a cover the address with the row's own format. Addresses
  // are trimmed, so blank ones count as missing.
  const Case cases[] = {
      {"pdf with a cover previews the pdf", "pdf", QStringLiteral(" http://a/b.pdf "), QStringLiteral("http://a/c.png"),
       PdfResourcePreviewTarget{"pdf", "http://a/b.pdf"}},
      {"a .pdf path makes any format pdf-like, format kept as stored", "Doc", QStringLiteral("http://a/B.PDF?x=1"),
       QStringLiteral("http://a/c.png"), PdfResourcePreviewTarget{"Doc", "http://a/B.PDF?x=1"}},
      {"image with a cover previews the cover", "image", QStringLiteral("http://a/big.png"),
       QStringLiteral(" http://a/c.png "), PdfResourcePreviewTarget{"image", "http://a/c.png"}},
      {"cover without an address", "pdf", std::nullopt, QStringLiteral("http://a/c.png"),
       PdfResourcePreviewTarget{"image", "http://a/c.png"}},
      {"address without a cover", "html", QStringLiteral("http://a/page.html"), std::nullopt,
       PdfResourcePreviewTarget{"html", "http://a/page.html"}},
      {"blank address and blank cover", "pdf", QStringLiteral("  "), QStringLiteral(" "), std::nullopt},
      {"neither", "pdf", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    PdfResourceViewItem row = pdfRowOf(Cat::other, 0, "x");
    row.format = c.format;
    row.previewUrl = c.previewUrl;
    row.thumbnailUrl = c.thumbnailUrl;
    const auto target = resolvePdfResourcePreviewTarget(row);
    EXPECT_EQ(target.has_value(), c.want.has_value()) << c.name;
    // An EXPECT does not end the test, so both sides are checked before they are dereferenced.
    if (target && c.want) {
      EXPECT_EQ(target->format, c.want->format) << c.name;
      EXPECT_EQ(target->url, c.want->url) << c.name;
    }
  }
}

TEST(PdfResourceRowsTest, MetaTextJoinsLabelSubtitleTagsAndDate) {
  struct Case {
    const char* name;
    std::optional<QString> subtitle;
    QStringList tags;
    std::optional<QDateTime> updatedAt;
    QString want;
  };
  // Parts are joined by a middle dot in a fixed order, and an empty subtitle leaves no doubled
  // separator. The tag 2024 is kept beside a date of the same year.
  const Case cases[] = {
      {"label alone", std::nullopt, {}, std::nullopt, "冲刺"},
      {"empty subtitle left out", QString(), {}, std::nullopt, "冲刺"},
      {"everything", QStringLiteral("12题"), {"重点", "2024"},
       QDateTime(QDate(2024, 3, 5), QTime(23, 30), Qt::UTC), "冲刺 · 12题 · 重点 · 2024 · 2024-03-05"},
  };
  for (const Case& c : cases) {
    PdfResourceViewItem row = pdfRowOf(Cat::sprint, 0, "x");
    row.subtitle = c.subtitle;
    row.tags = c.tags;
    row.updatedAt = c.updatedAt;
    EXPECT_EQ(buildPdfResourceMetaText(row), c.want) << c.name;
  }
}

TEST(PdfResourceRowsTest, DatesShowInTheDevicesZone) {
  struct Case {
    const char* text;
    const char* shownIn;
    QString want;
  };
  // A time is moved into the shown zone before its day is taken: 23:30 UTC is 07:30 the next day
  // in Shanghai, and 03:30 in the server's UTC+8 is 19:30 UTC the day before. A bare date must
  // skip that step, for midnight at UTC+8 is still 4 March in New York.
  const Case cases[] = {
      {"2024-03-05T23:30:00Z", "UTC", "2024-03-05"},
      {"2024-03-05T23:30:00Z", "Asia/Shanghai", "2024-03-06"},
      {"2024-03-05T23:30:00-02:00", "UTC", "2024-03-06"},
      {"2024-03-05 23:30", "Asia/Shanghai", "2024-03-05"},  // the server's zone
      {"2024-03-05 03:30", "UTC", "2024-03-04"},
      {"2024-03-05", "America/New_York", "2024-03-05"},  // a day stays that day
      {"5 March", "UTC", ""},
  };
  test::FixedShownTimeZone shownIn("UTC");
  for (const Case& c : cases) {
    shownIn.set(c.shownIn);
    EXPECT_EQ(formatPdfResourceDate(manifest_read::dateTime(Json(c.text))), c.want) << c.text << " in " << c.shownIn;
  }
  // A missing date and an unreadable one end alike, as an empty text.
  EXPECT_EQ(formatPdfResourceDate(std::nullopt), QString());
}

}  // namespace
}  // namespace pellbrook
