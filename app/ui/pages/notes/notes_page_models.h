#pragma once

#include <QtQml/qqmlregistration.h>

#include <memory>

#include "ui/widgets/question_groups/question_groups_page_model.h"

namespace pellbrook {

// "草稿纸": the current subject's questions with a drawing on the draft paper.
class DraftsPageModel : public pellbrook::QuestionGroupsPageModel {
  Q_OBJECT
  QML_ELEMENT
 public:
  explicit DraftsPageModel(QObject* parent = nullptr);
  // Tests: a container of their own.
  DraftsPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);
};

// "笔记": the current subject's questions under the user's own comments.
class NotesPageModel : public pellbrook::QuestionGroupsPageModel {
  Q_OBJECT
  QML_ELEMENT
 public:
  explicit NotesPageModel(QObject* parent = nullptr);
  NotesPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);
};

}  // namespace pellbrook
