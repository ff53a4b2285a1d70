#pragma once

#include <QString>

#include <vector>

#include "core/state/provider.h"
#include "data/areas/knowledge_points/knowledge_point_records.h"

namespace pellbrook {

// The signed-in user's knowledge points of a subject, keyed by the subject id,
// fetched once per run and user; "重试" and the return from an attempt page
// fetch an entry again.
extern const state::FutureProviderFamily<std::vector<FlatKnowledgePoint>, QString> knowledgePointListProvider;
extern const state::FutureProviderFamily<std::vector<KnowledgePointTreeNode>, QString> knowledgePointTreeProvider;

}  // namespace pellbrook
