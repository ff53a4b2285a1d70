/*
 * Makes the two must-study calls, each a POST whose reply is unwrapped before it is turned into
 * models. One fetches a subject's deck with the progress, the other uploads queued events and
 * collects the verdicts. Nothing is kept between calls.
 */
#include "data/areas/must_study/must_study_api_service.h"

#include "core/errors/app_error.h"
#include "core/json/json.h"
#include "data/api/reply_reading.h"

namespace pellbrook {

QCoro::Task<MustStudyBootstrapPayload> MustStudyApiService::bootstrap(QString subjectId,
                                                                      std::optional<MustStudyKnownDeck> known) {
  Json body{{"subjectId", toStd(subjectId)}};
  // The four fields describe one held copy, so they go together or not at all.
  if (known) {
    body["deckId"] = toStd(known->deckId);
    body["knownContentVersion"] = known->contentVersion;
    body["knownManifestHash"] = toStd(known->manifestHash);
    body["knownCardCount"] = known->cardCount;
  }
  auto request = client().post(QStringLiteral("/v1/must-study/bootstrap"), std::move(body));
  const ApiResponse reply = co_await request;
  co_return MustStudyBootstrapPayload::fromJson(requireSucceededOrUnenvelopedVerbatim(reply.data, kBootstrapFailed));
}

QCoro::Task<std::vector<MustStudyBatchItem>> MustStudyApiService::syncEvents(std::vector<MustStudyOfflineEvent> events) {
  Json list = Json::array();
  for (const MustStudyOfflineEvent& event : events) list.push_back(event.toJson());
  Json body{{"events", std::move(list)}};
  auto request = client().post(QStringLiteral("/v1/must-study/events/batch"), std::move(body));
  const ApiResponse reply = co_await request;
  const Json payload = requireSucceededOrUnenvelopedVerbatim(reply.data, kSyncFailed);
  const auto items = payload.find("items");
  // A reply without the list must not pass for an empty set of verdicts, so it throws.
  if (items == payload.end() || !items->is_array()) throw ServiceError(kSyncIncomplete);
  std::vector<MustStudyBatchItem> verdicts;
  for (const Json& item : *items) {
    // Skipped elements leave no gap, so a position in `verdicts` need not match the one in
    // `events`.
    if (item.is_object()) verdicts.push_back(MustStudyBatchItem::fromJson(item));
  }
  co_return verdicts;
}

const state::Provider<std::shared_ptr<MustStudyApiService>> mustStudyApiServiceProvider =
    apiServiceOnSharedClient<MustStudyApiService>("mustStudyApiServiceProvider");

}  // namespace pellbrook
