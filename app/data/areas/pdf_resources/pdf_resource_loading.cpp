/*
 * Gathers what the materials page needs: the online manifest, the local catalogues and, on demand,
 * a download address. The manifest load turns its failures into an empty result with a warning,
 * while the other two let exceptions through to the caller. Services come from the container, and
 * catalogue reads run on the database thread once the question service has opened.
 */
#include "data/areas/pdf_resources/pdf_resource_loading.h"

#include "data/areas/resources/resource_api_service.h"
#include "data/areas/pdf_resources/pdf_resource_api_service.h"
#include "data/storage/data_service_providers.h"
#include "data/sqlite/sqlite_database.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// Serves all three row types because it reads only id, name and orderNum. A row whose id has no
// entry in counts gets 0 questions and is still listed.
template <class Row>
std::vector<PdfResourceCatalogItem> catalogItemsOf(const std::vector<Row>& rows, const QHash<QString, qint64>& counts) {
  std::vector<PdfResourceCatalogItem> items;
  items.reserve(rows.size());
  for (const Row& row : rows) items.push_back({row.id, row.name, row.orderNum, counts.value(row.id, 0)});
  return items;
}

}  // namespace

QCoro::Task<PdfResourceManifestLoad> loadPdfResourceManifest(std::shared_ptr<state::Container> container,
                                                             QString subjectId) {
  try {
    auto service = container->read(pdfResourceApiServiceProvider);
    auto listing = service->list(subjectId);
    PdfResourceManifest manifest = co_await listing;
    co_return PdfResourceManifestLoad{std::move(manifest), std::nullopt};
  } catch (const std::exception& e) {
    // The error text goes to the log only. Control then leaves the handler and reaches the final
    // co_return, which carries the fixed warning for the page.
    LogUtils::log(QStringLiteral("资料清单加载失败: ") + QString::fromUtf8(e.what()));
  }
  co_return PdfResourceManifestLoad{PdfResourceManifest::empty(), kPdfResourceManifestWarning};
}

// Has no catch, unlike the manifest load: without an address there is nothing to fall back on.
QCoro::Task<QString> fetchPdfResourceDownloadUrl(std::shared_ptr<state::Container> container, QString resourceId) {
  auto service = container->read(pdfResourceApiServiceProvider);
  auto asking = service->getDownloadUrl(resourceId);
  QString url = co_await asking;
  co_return url;
}

QCoro::Task<PdfResourceCatalogs> loadPdfResourceCatalogs(std::shared_ptr<state::Container> container,
                                                         QString subjectId) {
  auto opening = state::awaitFuture(*container, questionServiceProvider);
  auto questionService = co_await opening;
  // The three catalogues and their counts in one trip to the database thread:
  // one wake-up of it, and one of this thread, for the whole page.
  auto reading = questionService->database()->run([subjectId](SqliteConnection& c) {
    // Runs on the database thread with its own copy of subjectId. The result is built in a local
    // and handed back by value, so the two threads share no half-filled catalogue.
    PdfResourceCatalogs catalogs;
    catalogs.chapters = catalogItemsOf(readChaptersOfSubject(c, subjectId),
                                       readQuestionCounts(c, QuestionCountKey::Chapter, subjectId));
    catalogs.knowledgePoints = catalogItemsOf(readKnowledgePointsOfSubject(c, subjectId),
                                              readQuestionCounts(c, QuestionCountKey::KnowledgePoint, subjectId));
    catalogs.papers = catalogItemsOf(readTestPapersOfSubject(c, subjectId),
                                     readQuestionCounts(c, QuestionCountKey::TestPaper, subjectId));
    return catalogs;
  });
  PdfResourceCatalogs catalogs = co_await reading;
  co_return catalogs;
}

}  // namespace pellbrook
