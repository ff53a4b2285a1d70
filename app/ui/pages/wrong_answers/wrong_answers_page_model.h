#pragma once

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "data/areas/wrong_answers/wrong_answers_providers.h"
#include "ui/widgets/question_groups/question_groups_page_model.h"

namespace pellbrook {

// "错题本": the current subject's wrong questions grouped by paper, knowledge
// point or chapter, with the remove-on-right switch. A group is practised as a
// whole or opened to look at its questions first.
class WrongAnswersPageModel : public pellbrook::QuestionGroupsPageModel {
  Q_OBJECT
  QML_ELEMENT
  // The switch is read once per opening; until then a thin progress bar stands in for it.
  Q_PROPERTY(bool settingLoading READ settingLoading NOTIFY changed)
  Q_PROPERTY(bool removeOnRight READ removeOnRight NOTIFY changed)
  // The groups' rows here are {key, title, subtitle, count}.

 public:
  explicit WrongAnswersPageModel(QObject* parent = nullptr);
  // Tests: a container of their own.
  WrongAnswersPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  bool settingLoading() const { return settingLoading_; }
  bool removeOnRight() const { return removeOnRight_; }

  // Shows the new value and stores it ("1" or "0").
  Q_INVOKABLE void setRemoveOnRight(bool on);
  // Practises the group's questions, with the switch's value, over this page.
  Q_INVOKABLE void practiseGroup(int row) override;
  // Opens the group's question list.
  Q_INVOKABLE void openGroup(int row);

 protected:
  void pageReady() override;
  QVariantMap rowOf(const QuestionGroup& group) const override;

 private:
  QCoro::Task<> loadSwitch();
  QCoro::Task<> storeSwitch(bool on);

  bool settingLoading_ = true;
  bool removeOnRight_ = false;
};

}  // namespace pellbrook
