// The study materials against the dev server: every seed subject's manifest
// links its own catalogue, the addresses it hands out are files anybody can
// fetch, and the centre finds a material by chip and keyword, previews one
// without a preview address and hands a download to the browser.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>

#include <set>

#include <gtest/gtest.h>

#include "core/platform/clipboard.h"
#include "core/platform/external_links.h"
#include "support/api_service.h"
#include "data/areas/pdf_resources/pdf_resource_api_service.h"
#include "data/storage/preferences_provider.h"
#include "data/storage/subject_providers.h"
#include "support/dev_server_app_fixture.h"
#include "support/recording_platform.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/pages/pdf_resources/pdf_resource_center_page_model.h"

namespace pellbrook {
namespace {

struct FetchedFile {
  // Stays 0 when no HTTP response came, because the missing status attribute converts to 0.
  int status = 0;
  QByteArray contentType;
  QByteArray body;
};

// A plain GET, as the system browser would make it: no token.
FetchedFile fetchWithoutToken(const QString& url) {
  QNetworkAccessManager manager;
  QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(url)));
  // The body is read after the reply has finished, since readAll returns just the bytes that have
  // arrived so far.
  EXPECT_TRUE(test::waitUntil([&] { return reply->isFinished(); }));
  FetchedFile file{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                   reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
  // Status, type and body are copied out beforehand: the reply is a child of the local manager and
  // cannot outlive this function.
  reply->deleteLater();
  return file;
}

class MaterialRoutesTest : public test::DevServerAppTest {
 protected:
  void SetUp() override {
    DevServerAppTest::SetUp();
    // The base SetUp has to run first, because the client is dereferenced here.
    service = std::make_shared<PdfResourceApiService>(*client);
  }
  // The query needs one placeholder, which takes the subject, and a result column called id, the
  // key by which the rows are read.
  QSet<QString> seedIds(const char* sql, const QString& subjectId) {
    QSet<QString> ids;
    for (const Json& row : devServer->seedBank().rows(sql, {subjectId.toStdString()})) {
      ids.insert(QString::fromStdString(row["id"].get<std::string>()));
    }
    return ids;
  }
  std::shared_ptr<PdfResourceApiService> service;
};

TEST_F(MaterialRoutesTest, EverySeedSubjectHasAManifestThatLinksItsOwnCatalogue) {
  const Json subjects = devServer->seedBank().rows("SELECT id FROM Subject");
  // With no subjects the loop would not run and the test would pass without checking a thing.
  ASSERT_FALSE(subjects.empty());
  for (const Json& s : subjects) {
    const QString subjectId = QString::fromStdString(s["id"].get<std::string>());
    const PdfResourceManifest manifest = test::waitFor(service->list(subjectId));
    ASSERT_TRUE(manifest.updatedAt) << subjectId.toStdString();
    // The three sets hold this subject's ids alone, so a link to a paper, chapter or point that
    // exists but belongs to another subject fails too.
    const auto papers = seedIds("SELECT id FROM TestPaper WHERE subjectid = ?", subjectId);
    const auto chapters = seedIds("SELECT id FROM Chapter WHERE subjectid = ?", subjectId);
    const auto points = seedIds("SELECT id FROM KnowledgePoint WHERE subjectid = ?", subjectId);
    // A set, so the check for 7 below counts distinct categories, however many items share one.
    std::set<int> categories;
    int linked = 0;
    // Gathered over all items and checked after the loop: a subject needs at least one audio item,
    // one without a download and one with a cover, and these may be different items.
    bool audio = false, noDownload = false, cover = false;
    for (const PdfResourceItem& item : manifest.items) {
      categories.insert(static_cast<int>(item.category));
      if (item.testPaperId) {
        EXPECT_TRUE(papers.contains(*item.testPaperId)) << item.id.toStdString();
      }
      if (item.chapterId) {
        EXPECT_TRUE(chapters.contains(*item.chapterId)) << item.id.toStdString();
      }
      if (item.knowledgePointId) {
        EXPECT_TRUE(points.contains(*item.knowledgePointId)) << item.id.toStdString();
      }
      // Adds 1 for an item with at least one link: an item with both a paper and a chapter counts
      // once, not twice.
      linked += item.testPaperId || item.chapterId || item.knowledgePointId;
      audio |= isAudioPdfResource(PdfResourceViewItem::fromResource(item));
      noDownload |= item.hasDownload == false;
      cover |= item.thumbnailUrl.has_value();
    }
    EXPECT_EQ(categories.size(), 7u) << subjectId.toStdString();
    EXPECT_GE(linked, 3) << subjectId.toStdString();
    EXPECT_TRUE(audio && noDownload && cover) << subjectId.toStdString();
  }
}

TEST_F(MaterialRoutesTest, DownloadAddressesAreFilesAnybodyCanFetch) {
  const PdfResourceManifest manifest = test::waitFor(service->list(QStringLiteral("sub-rs")));
  QSet<QByteArray> kinds;
  for (const PdfResourceItem& item : manifest.items) {
    if (item.hasDownload == false) {
      // The address is asked for although the manifest says there is none, to see that the request
      // itself fails and not just that the flag is set.
      EXPECT_THROW(test::waitFor(service->getDownloadUrl(item.id)), std::exception) << item.id.toStdString();
      continue;
    }
    const QString url = test::waitFor(service->getDownloadUrl(item.id));
    // An assertion, so that an address outside the local machine ends the test before it is
    // fetched.
    ASSERT_TRUE(url.startsWith(QStringLiteral("http://127.0.0.1:"))) << url.toStdString();
    const FetchedFile file = fetchWithoutToken(url);
    EXPECT_EQ(file.status, 200) << url.toStdString();
    // The first bytes must agree with the declared type, so an error page sent as a PDF with
    // status 200 would fail. Whatever is neither PDF nor PNG is expected to be HTML, and the check
    // of kinds after the loop rules out a fourth type.
    const QByteArray magic = file.contentType.startsWith("application/pdf") ? QByteArray("%PDF-")
                             : file.contentType.startsWith("image/png")     ? QByteArray("\x89PNG")
                                                                            : QByteArray("<!doctype html>");
    EXPECT_TRUE(file.body.startsWith(magic)) << url.toStdString() << " " << file.contentType.toStdString();
    // Drops the parameters after the semicolon: "text/html; charset=utf-8" is kept as "text/html",
    // the form compared below.
    kinds.insert(file.contentType.split(';').front());
  }
  EXPECT_EQ(kinds, (QSet<QByteArray>{"application/pdf", "image/png", "text/html"}));
  EXPECT_THROW(test::waitFor(service->getDownloadUrl(QStringLiteral("no-such-material"))), std::exception);
  EXPECT_EQ(fetchWithoutToken(devServer->baseUrl() + QStringLiteral("/files/pdf-resources/missing.pdf")).status, 404);
}

TEST_F(MaterialRoutesTest, TheCentreFindsPreviewsAndDownloadsAMaterial) {
  // The recorders stand in for the system's browser and clipboard. The test keeps pointers of the
  // recording types to read them later, while the casts below hand the providers the interface
  // types.
  auto opener = std::make_shared<test::RecordingOpener>();
  auto clipboard = std::make_shared<test::RecordingClipboard>();
  auto subject = std::make_shared<CurrentSubjectNotifier>(Subject{"sub-rs", "中级 软件设计师", 1});
  std::vector<state::Override> overrides = appOverrides();
  ApiClient* c = client.get();
  overrides.push_back(state::overrideWithValue(sharedPreferencesProvider, prefs));
  overrides.push_back(fixedUserDataOwner());
  overrides.push_back(pdfResourceApiServiceProvider.overrideWith(
      [c](state::Ref&) { return std::make_shared<PdfResourceApiService>(*c); }));
  overrides.push_back(currentSubjectProvider.overrideWith([subject](state::Ref&) { return subject; }));
  overrides.push_back(
      state::overrideWithValue(externalLinkOpenerProvider, std::static_pointer_cast<ExternalLinkOpener>(opener)));
  overrides.push_back(state::overrideWithValue(clipboardProvider, std::static_pointer_cast<Clipboard>(clipboard)));
  auto container = std::make_shared<state::Container>(std::move(overrides));
  AppRouter router{buildRouteTable()};
  router.go(QStringLiteral("/pdf-resources"));
  {
    // The inner block ends the page model's life before the container it was built on is disposed.
    PdfResourceCenterPageModel centre(container, &router);
    ASSERT_TRUE(test::waitUntil([&] { return centre.status() == "ready"; }));
    EXPECT_EQ(centre.notice(), QString());
    EXPECT_GT(centre.downloadableCount(), 0);

    // LIMIT 1 leaves one id, so the set's lack of order does not matter. The id is copied before
    // the temporary set is destroyed, and the subject must have a chapter, because an empty set
    // has nothing to dereference.
    const QString firstChapter = *seedIds("SELECT id FROM Chapter WHERE subjectid = ? ORDER BY orderNum, id LIMIT 1",
                                          QStringLiteral("sub-rs"))
                                      .begin();
    centre.selectCategory(QStringLiteral("chapter"));
    // Category and keyword apply together: a row has to be a chapter's material and match the
    // word, which the title checked below contains.
    centre.setKeyword(QStringLiteral("讲义"));
    QStringList found;
    for (const QVariant& row : centre.rows()) found << row.toMap().value("key").toString();
    ASSERT_TRUE(found.contains(QStringLiteral("chapter:") + firstChapter)) << found.join(' ').toStdString();

    // This chapter's material has no preview address: the download address is asked for.
    const QString key = QStringLiteral("chapter:") + firstChapter;
    centre.preview(key);
    ASSERT_TRUE(test::waitUntil([&] { return router.visiblePage().page == "PdfResourcePreviewPage"; }));
    const QVariantMap args = router.visiblePage().arguments;
    // Just the end is compared, because the start depends on the address the server runs at.
    EXPECT_TRUE(args.value("url").toString().endsWith(QStringLiteral("/files/pdf-resources/sample.pdf")));
    EXPECT_EQ(args.value("format"), QStringLiteral("pdf"));
    EXPECT_TRUE(args.value("title").toString().startsWith(QStringLiteral("章节讲义")));
    router.pop();

    centre.download(key);
    // The link reaches the opener some time after download returns, so the test waits for it
    // before reading front().
    ASSERT_TRUE(test::waitUntil([&] { return !opener->opened.isEmpty(); }));
    EXPECT_EQ(fetchWithoutToken(opener->opened.front().toString()).status, 200);
    // Nothing was copied, so the download went through the opener and the link was not left on the
    // clipboard instead.
    EXPECT_TRUE(clipboard->copied.isEmpty());
  }
  container->dispose();
}

}  // namespace
}  // namespace pellbrook
