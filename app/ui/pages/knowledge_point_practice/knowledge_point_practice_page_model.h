#pragma once

#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <memory>
#include <optional>

#include "data/models/question_bank_models.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// Which knowledge-point page a subject gets: the flat list for no subject and
// for the three subjects whose knowledge points have no groups, else the tree.
bool showsKnowledgePointTree(const std::optional<Subject>& subject);

// The error view's message for a failed load: a failed connection apart from
// every other failure.
QString knowledgePointLoadMessage(const std::exception_ptr& error);

// "考点练题": chooses the flat list or the tree for the current subject, again
// whenever another subject is chosen.
class KnowledgePointEntryPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool useTree READ useTree NOTIFY changed)

 public:
  explicit KnowledgePointEntryPageModel(QObject* parent = nullptr) : PageModel(parent) {}
  KnowledgePointEntryPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                               QObject* parent = nullptr);

  bool useTree() const { return useTree_; }

 signals:
  void changed();

 protected:
  void pageReady() override;

 private:
  void update();
  bool useTree_ = true;
};

// The knowledge points of the current subject, as a flat list (`tree` false)
// or as the tree of groups and members (`tree` true), with the signed-in
// user's progress and accuracy. Rows are plain maps for QML.
class KnowledgePointPracticePageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool tree READ tree WRITE setTree NOTIFY treeChanged)
  // What the empty view says: no subject chosen, or no knowledge points.
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
  Q_PROPERTY(QVariantList points READ points NOTIFY changed)
  // The subject has a study-journey course: "学习" and "学习本组" show.
  Q_PROPERTY(bool canStudy READ canStudy NOTIFY changed)
  // The groups that are open; they stay open while the page is shown.
  Q_PROPERTY(QStringList expandedIds READ expandedIds NOTIFY expandedIdsChanged)

 public:
  explicit KnowledgePointPracticePageModel(QObject* parent = nullptr) : PageModel(parent) {}
  // Tests: a container of their own.
  KnowledgePointPracticePageModel(std::shared_ptr<state::Container> container, bool tree, AppRouter* router,
                                  QObject* parent = nullptr);

  bool tree() const { return tree_; }
  void setTree(bool tree);
  QString emptyText() const;
  QVariantList points() const { return points_; }
  bool canStudy() const { return canStudy_; }
  QStringList expandedIds() const { return expanded_; }

  // Opens the knowledge point's attempt page; the statistics are fetched
  // again when the user comes back, so that what was practised shows.
  Q_INVOKABLE void practise(const QString& id, const QString& name);
  // Opens the subject's study-journey course at the knowledge point or group.
  Q_INVOKABLE void study(const QString& id, const QString& name);
  Q_INVOKABLE void setExpanded(const QString& id, bool expanded);

 signals:
  void treeChanged();
  void changed();
  void expandedIdsChanged();

 protected:
  void pageReady() override { connectSources(); }
  // The error view's "重试": the list is fetched again.
  void reload() override;
  void signedInUserChanged() override;

 private:
  void connectSources();
  void update();
  void invalidateList();
  QCoro::Task<> openAndRefresh(QString location);

  bool tree_ = false;
  std::optional<Subject> subject_;
  QVariantList points_;
  bool canStudy_ = false;
  QStringList expanded_;
};

}  // namespace pellbrook
