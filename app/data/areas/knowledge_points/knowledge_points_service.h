#pragma once

#include <QString>

#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"
#include "data/areas/knowledge_points/knowledge_point_records.h"

namespace pellbrook {

class InitApiService;

// The knowledge points of a subject with the signed-in user's statistics. A
// refused request fails with the server's words, never reads as "no
// knowledge points".
class KnowledgePointsService {
 public:
  explicit KnowledgePointsService(std::shared_ptr<InitApiService> init) : init_(std::move(init)) {}

  // The flat list, sorted as the flat chapters are.
  QCoro::Task<std::vector<FlatKnowledgePoint>> flatList(QString subjectId);
  // The tree, normalised (normalizeKnowledgePointTree).
  QCoro::Task<std::vector<KnowledgePointTreeNode>> tree(QString subjectId);

 private:
  std::shared_ptr<InitApiService> init_;
};

// Over the shared client's catalogue endpoints (initApiServiceProvider).
extern const state::Provider<std::shared_ptr<KnowledgePointsService>> knowledgePointsServiceProvider;

}  // namespace pellbrook
