#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"
#include "data/api/endpoint_service.h"
#include "data/areas/must_study/must_study_models.h"

namespace pellbrook {

// What the client already holds of a deck, so that the server can leave the
// cards out when they have not changed.
struct MustStudyKnownDeck {
  QString deckId;
  qint64 contentVersion = 0;
  QString manifestHash;
  qint64 cardCount = 0;
};

// The must-study decks on the server. Replies are read by
// requireSucceededOrUnenvelopedVerbatim; a refusal throws ServiceError in the
// server's words, transport failures pass through as the client throws them.
// Nothing is retried here.
class MustStudyApiService : public EndpointService {
 public:
  using EndpointService::EndpointService;

  static inline const QString kBootstrapFailed = QStringLiteral("获取必背专题失败");
  static inline const QString kSyncFailed = QStringLiteral("同步必背题进度失败");
  static inline const QString kSyncIncomplete = QStringLiteral("同步必背题进度失败：响应不完整");

  // The subject's deck with the learner's progress; sends only "subjectId"
  // unless `known` is given.
  QCoro::Task<MustStudyBootstrapPayload> bootstrap(QString subjectId, std::optional<MustStudyKnownDeck> known);
  // Uploads events (as they are queued) and gives the server's verdict on
  // each, in reply order. A payload without an "items" list fails with
  // kSyncIncomplete; elements that are not objects are skipped.
  QCoro::Task<std::vector<MustStudyBatchItem>> syncEvents(std::vector<MustStudyOfflineEvent> events);
};

// One service over the shared client; tests point it at their own server.
extern const state::Provider<std::shared_ptr<MustStudyApiService>> mustStudyApiServiceProvider;

}  // namespace pellbrook
