#pragma once

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "ui/page_model/page_model.h"

namespace pellbrook {

// The chapter catalogue of one subject: a flat list or, for the subjects the
// server configuration names, a two-level tree. Rows are plain maps for QML.
class ChapterListPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString subjectId READ subjectId WRITE setSubjectId NOTIFY subjectIdChanged)
  Q_PROPERTY(bool useTree READ useTree NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QVariantList chapters READ chapters NOTIFY changed)

 public:
  explicit ChapterListPageModel(QObject* parent = nullptr);
  // Tests: a container of their own.
  ChapterListPageModel(std::shared_ptr<state::Container> container, QString subjectId, AppRouter* router,
                       QObject* parent = nullptr);

  QString subjectId() const { return subjectId_; }
  void setSubjectId(const QString& id);
  bool useTree() const { return useTree_; }
  QString title() const;
  QVariantList chapters() const { return chapters_; }

  // Opens the chapter's attempt page and, when the user comes back, fetches
  // the statistics again so that what was just practised shows.
  Q_INVOKABLE void openChapter(const QString& chapterId, const QString& name);
  Q_INVOKABLE void openTutorial(const QString& subChapterName);

 signals:
  void subjectIdChanged();
  void changed();

 protected:
  void pageReady() override { connectSources(); }
  // The error view's "重试": the list is fetched again.
  void reload() override;
  // The rows shown belong to the previous user: the next load starts empty.
  void signedInUserChanged() override;

 private:
  void connectSources();
  // The server configuration shows this subject's chapters as a tree.
  bool treeConfigured() const;
  void update();
  // Drops the statistics shown (the list or the tree) so that they are fetched again.
  void fetchAgain();
  QCoro::Task<> openAndRefresh(QString location);

  QString subjectId_;
  bool useTree_ = false;
  QVariantList chapters_;
};

}  // namespace pellbrook
