/*
 * Defines the two per-subject providers of knowledge points, the flat list and the tree. Both take
 * the same path: tie the entry to the signed-in user, read the service, and return its running
 * request as the entry's result.
 */
#include "data/areas/knowledge_points/knowledge_points_providers.h"

#include "core/async/holding.h"
#include "data/areas/knowledge_points/knowledge_points_service.h"
#include "data/session/user_data_owner_provider.h"

namespace pellbrook {

const state::FutureProviderFamily<std::vector<FlatKnowledgePoint>, QString> knowledgePointListProvider(
    [](state::Ref& ref, const QString& subjectId) {
      belongsToSignedInUser(ref);
      auto service = ref.read(knowledgePointsServiceProvider);
      // The task works on the service's members, so `holding` keeps the service alive until it
      // ends.
      return holding(service, service->flatList(subjectId));
    },
    QStringLiteral("knowledgePointListProvider"));

const state::FutureProviderFamily<std::vector<KnowledgePointTreeNode>, QString> knowledgePointTreeProvider(
    [](state::Ref& ref, const QString& subjectId) {
      belongsToSignedInUser(ref);
      auto service = ref.read(knowledgePointsServiceProvider);
      return holding(service, service->tree(subjectId));
    },
    QStringLiteral("knowledgePointTreeProvider"));

}  // namespace pellbrook
