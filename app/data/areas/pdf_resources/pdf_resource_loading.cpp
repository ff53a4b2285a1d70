#include "data/areas/pdf_resources/pdf_resource_loading.h"

#include "data/api/services/api_service.h"
#include "data/api/services/pdf_resource_api_service.h"
#include "data/providers/data_service_providers.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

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
    LogUtils::log(QStringLiteral("资料清单加载失败: ") + QString::fromUtf8(e.what()));
  }
  co_return PdfResourceManifestLoad{PdfResourceManifest::empty(), kPdfResourceManifestWarning};
}

QCoro::Task<QString> fetchPdfResourceDownloadUrl(std::shared_ptr<state::Container> container, QString resourceId) {
  auto service = container->read(pdfResourceApiServiceProvider);
  auto asking = service->getDownloadUrl(resourceId);
  QString url = co_await asking;
  co_return url;
}

QCoro::Task<PdfResourceCatalogs> loadPdfResourceCatalogs(std::shared_ptr<state::Container> container,
                                                         QString subjectId) {
  auto chapterServiceTask = state::awaitFuture(*container, chapterServiceProvider);
  auto knowledgeServiceTask = state::awaitFuture(*container, knowledgePointServiceProvider);
  auto paperServiceTask = state::awaitFuture(*container, testPaperServiceProvider);
  auto questionServiceTask = state::awaitFuture(*container, questionServiceProvider);
  auto chapterService = co_await chapterServiceTask;
  auto knowledgeService = co_await knowledgeServiceTask;
  auto paperService = co_await paperServiceTask;
  auto questionService = co_await questionServiceTask;

  auto chaptersTask = chapterService->getChaptersBySubjectId(subjectId);
  auto pointsTask = knowledgeService->getBySubjectId(subjectId);
  auto papersTask = paperService->getAllBySubjectId(subjectId);
  auto chapterCountsTask = questionService->getQuestionCountsGroupByChapter(subjectId);
  auto pointCountsTask = knowledgeService->getQuestionCountsGroupByKnowledgePoint(subjectId);
  auto paperCountsTask = questionService->getQuestionCountsGroupByPaper(subjectId);
  const auto chapters = co_await chaptersTask;
  const auto points = co_await pointsTask;
  const auto papers = co_await papersTask;
  const auto chapterCounts = co_await chapterCountsTask;
  const auto pointCounts = co_await pointCountsTask;
  const auto paperCounts = co_await paperCountsTask;

  PdfResourceCatalogs catalogs;
  catalogs.chapters = catalogItemsOf(chapters, chapterCounts);
  catalogs.knowledgePoints = catalogItemsOf(points, pointCounts);
  catalogs.papers = catalogItemsOf(papers, paperCounts);
  co_return catalogs;
}

}  // namespace pellbrook
