#pragma once

#include <QString>

#include <exception>
#include <vector>

#include "core/state/provider.h"
#include "ui/pages/chapter_list/chapter_list_models.h"
#include "ui/pages/knowledge_point_practice/knowledge_point_tree.h"

namespace pellbrook {

// A knowledge point of the flat list has the shape, reading rules and order of
// a flat chapter.
using FlatKnowledgePoint = FlatChapter;

// The signed-in user's knowledge points of a subject, keyed by the subject id,
// fetched once per run and user; "重试" and the return from an attempt page
// fetch an entry again.
extern const state::FutureProviderFamily<std::vector<FlatKnowledgePoint>, QString> knowledgePointListProvider;
extern const state::FutureProviderFamily<std::vector<KnowledgePointTreeNode>, QString> knowledgePointTreeProvider;

// The error view's message for a failed load: a failed connection apart from
// every other failure.
QString knowledgePointLoadMessage(const std::exception_ptr& error);

}  // namespace pellbrook
