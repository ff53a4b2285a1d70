#pragma once

#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

#include "data/areas/question_groups/question_grouping.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// A page of grouped questions ("草稿纸", "笔记", "错题本"): a menu of the
// three groupings, one card per group. A card practises its group in place of
// the page; its eye button reviews the questions one by one first.
class QuestionGroupsPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ANONYMOUS
  // 0 按试卷, 1 按知识点, 2 按章节
  Q_PROPERTY(int filterIndex READ filterIndex NOTIFY changed)
  Q_PROPERTY(QStringList filterLabels READ filterLabels CONSTANT)
  // {id, name, subtitle, count}
  Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)

 public:
  using Groups = std::vector<QuestionGroup>;
  using Family = state::FutureProviderFamily<Groups, QuestionGrouping>;

  // What tells the two pages apart.
  struct Kind {
    const Family* family;
    bool userData;            // the groups are the signed-in user's (read again on a switch)
    QString countLabel;       // "%1": the group's question count
    QString reviewDescription;  // "%1": the group's question count
    QString practiceTitle;
  };

  QuestionGroupsPageModel(Kind kind, QObject* parent);
  QuestionGroupsPageModel(Kind kind, std::shared_ptr<state::Container> container, AppRouter* router,
                          QObject* parent);

  int filterIndex() const { return static_cast<int>(filter_); }
  static QStringList filterLabels() { return questionGroupingLabels(); }
  QVariantList groups() const { return rows_; }
  const Groups& groupList() const { return groups_; }

  Q_INVOKABLE void selectFilter(int index);
  // Practises the group in place of this page; nothing without a current subject.
  Q_INVOKABLE virtual void practiseGroup(int row);
  // Opens the group's questions one by one.
  Q_INVOKABLE void reviewGroup(int row);

 signals:
  void changed();

 protected:
  void pageReady() override;
  // The error view's "重试": the grouping is read again.
  void reload() override;
  // The groups shown are the previous user's.
  void signedInUserChanged() override;
  // A card's row: {id, name, subtitle, count}.
  virtual QVariantMap rowOf(const QuestionGroup& group) const;
  // The kind's count label filled with the group's count.
  QString countLabel(const QuestionGroup& group) const;
  // The group of a card, while the groups shown are the ones read.
  const QuestionGroup* groupAt(int row) const;

 private:
  void watchGrouping();
  void update();

  Kind kind_;
  QuestionGrouping filter_ = QuestionGrouping::testPaper;
  Groups groups_;
  QVariantList rows_;
};

}  // namespace pellbrook
