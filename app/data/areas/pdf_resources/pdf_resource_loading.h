#pragma once

#include <QString>

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "data/areas/pdf_resources/pdf_resource_rows.h"

namespace pellbrook {

namespace state {
class Container;
}

// The online manifest of a subject, or the empty one with a warning when it
// cannot be had (no connection, a refusal, an unreadable reply): the centre
// then lists the local catalogue alone.
struct PdfResourceManifestLoad {
  PdfResourceManifest manifest;
  std::optional<QString> warning;
};
inline const QString kPdfResourceManifestWarning = QStringLiteral("在线资料清单加载失败，已显示本地目录");

// Never throws.
QCoro::Task<PdfResourceManifestLoad> loadPdfResourceManifest(std::shared_ptr<state::Container> container,
                                                             QString subjectId);

// The address a material downloads from, as the server gives it (trimmed,
// never empty); fails with the server's words or "暂无下载链接".
QCoro::Task<QString> fetchPdfResourceDownloadUrl(std::shared_ptr<state::Container> container, QString resourceId);

// The subject's papers, chapters and knowledge points from the question bank,
// each with its number of questions; the six queries run together. A failure
// of the database is passed on.
QCoro::Task<PdfResourceCatalogs> loadPdfResourceCatalogs(std::shared_ptr<state::Container> container,
                                                         QString subjectId);

}  // namespace pellbrook
