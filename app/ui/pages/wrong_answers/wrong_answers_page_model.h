#pragma once

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "ui/page_model/page_model.h"
#include "ui/pages/wrong_answers/wrong_answers_provider.h"

namespace pellbrook {

// The key_value entry of the book's switch: "1" drops a question from the
// book once it is answered right in a practice started here.
inline const QString kRemoveOnRightKey = QStringLiteral("removeOnRight");

// "错题本": the current subject's wrong questions grouped by paper, knowledge
// point or chapter, with the remove-on-right switch. A group is practised as a
// whole or opened to look at its questions first.
class WrongAnswersPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  // The switch is read once per opening; until then a thin progress bar stands in for it.
  Q_PROPERTY(bool settingLoading READ settingLoading NOTIFY changed)
  Q_PROPERTY(bool removeOnRight READ removeOnRight NOTIFY changed)
  // 0 按试卷, 1 按知识点, 2 按章节
  Q_PROPERTY(int filterIndex READ filterIndex NOTIFY changed)
  Q_PROPERTY(QStringList filterLabels READ filterLabels CONSTANT)
  // "loading", "error", "empty" or "ready"
  Q_PROPERTY(QString status READ status NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  // {key, title, subtitle, count}
  Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)

 public:
  explicit WrongAnswersPageModel(QObject* parent = nullptr);
  // Tests: a container of their own.
  WrongAnswersPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  bool settingLoading() const { return settingLoading_; }
  bool removeOnRight() const { return removeOnRight_; }
  int filterIndex() const { return static_cast<int>(filter_); }
  static QStringList filterLabels() { return questionGroupingLabels(); }
  QString status() const { return status_; }
  QString errorText() const { return errorText_; }
  QVariantList groups() const;
  const std::vector<QuestionGroup>& groupList() const { return groups_; }

  // Shows the new value and stores it ("1" or "0").
  Q_INVOKABLE void setRemoveOnRight(bool on);
  Q_INVOKABLE void selectFilter(int index);
  // Asks the server again (the error view's "重试").
  Q_INVOKABLE void retry();
  // Practises the group's questions, with the switch's value.
  Q_INVOKABLE void practiseGroup(int row);
  // Opens the group's question list.
  Q_INVOKABLE void openGroup(int row);

 signals:
  void changed();
  void snackBar(const QString& text, bool failure);

 protected:
  void pageReady() override;
  // The groups shown are the previous user's.
  void signedInUserChanged() override;

 private:
  void watchGrouping();
  void update();
  QCoro::Task<> loadSwitch();
  QCoro::Task<> storeSwitch(bool on);

  QuestionGrouping filter_ = QuestionGrouping::testPaper;
  bool settingLoading_ = true;
  bool removeOnRight_ = false;
  QString status_ = QStringLiteral("loading");
  QString errorText_;
  std::vector<QuestionGroup> groups_;
};

}  // namespace pellbrook
