/*
 * Describes the draft-paper page and the notes page to their shared base class, which does the
 * reading, grouping menu and navigation. They differ only in the Kind handed over at construction.
 */
#include "ui/pages/notes/notes_page_models.h"

#include "data/areas/notes/my_comments_providers.h"
#include "data/areas/notes/notes_providers.h"

namespace pellbrook {
namespace {

QuestionGroupsPageModel::Kind draftsKind() {
  // The %1 stays in these texts; the base class fills in a group's question count.
  return {&notesProvider, false, QStringLiteral("草稿纸数量：%1"),
          QStringLiteral("本组共 %1 条草稿纸关联题。先单题查看，再决定整组回刷。"), QStringLiteral("草稿纸分组练习")};
}

QuestionGroupsPageModel::Kind notesKind() {
  // The true marks the groups as the user's own, to be read again when another user signs in.
  return {&myCommentsProvider, true, QStringLiteral("笔记数量：%1"),
          QStringLiteral("本组共 %1 条笔记关联题。先单题查看，再决定整组回刷。"), QStringLiteral("笔记分组练习")};
}

}  // namespace

DraftsPageModel::DraftsPageModel(QObject* parent) : QuestionGroupsPageModel(draftsKind(), parent) {}

DraftsPageModel::DraftsPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent)
    : QuestionGroupsPageModel(draftsKind(), std::move(container), router, parent) {
  // No QML engine completes a model built in C++, so the constructor does it.
  componentComplete();
}

NotesPageModel::NotesPageModel(QObject* parent) : QuestionGroupsPageModel(notesKind(), parent) {}

NotesPageModel::NotesPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent)
    : QuestionGroupsPageModel(notesKind(), std::move(container), router, parent) {
  componentComplete();
}

}  // namespace pellbrook
