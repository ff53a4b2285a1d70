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
  // "loading", "error", "empty" or "ready"
  Q_PROPERTY(QString status READ status NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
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
  QString status() const { return status_; }
  QString errorText() const { return errorText_; }
  QVariantList groups() const { return rows_; }
  const Groups& groupList() const { return groups_; }

  Q_INVOKABLE void selectFilter(int index);
  // Reads the grouping again (the error view's "重试").
  Q_INVOKABLE void retry();
  // Practises the group in place of this page; nothing without a current subject.
  Q_INVOKABLE virtual void practiseGroup(int row);
  // Opens the group's questions one by one.
  Q_INVOKABLE void reviewGroup(int row);

 signals:
  void changed();

 protected:
  void pageReady() override;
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
  QString status_ = QStringLiteral("loading");
  QString errorText_;
  Groups groups_;
  QVariantList rows_;
};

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
