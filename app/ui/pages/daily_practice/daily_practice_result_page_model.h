#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "data/areas/daily_practice/daily_practice_completion.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// "今日完成": what the server answered when a daily set was completed. It
// reads only its arguments and sends nothing; going back replaces the whole
// stack with the workspace of the day.
class DailyPracticeResultPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  // {result: the completion's map, subjectId, dayKey}
  Q_PROPERTY(QVariantMap arguments READ arguments WRITE setArguments NOTIFY changed)
  Q_PROPERTY(bool completed READ completed NOTIFY changed)
  Q_PROPERTY(QString headline READ headline NOTIFY changed)
  Q_PROPERTY(QString countedLine READ countedLine NOTIFY changed)
  Q_PROPERTY(int streak READ streak NOTIFY changed)
  Q_PROPERTY(int completedDays READ completedDays NOTIFY changed)
  Q_PROPERTY(QString accuracy READ accuracy NOTIFY changed)
  Q_PROPERTY(QString accuracyCaption READ accuracyCaption NOTIFY changed)
  Q_PROPERTY(QString subjectiveProgress READ subjectiveProgress NOTIFY changed)
  // "成绩拆解": [{label, value}]
  Q_PROPERTY(QVariantList breakdown READ breakdown NOTIFY changed)
  // The unlocked badges' titles, and "已解锁 N 枚".
  Q_PROPERTY(QStringList badges READ badges NOTIFY changed)
  Q_PROPERTY(QString badgeCaption READ badgeCaption NOTIFY changed)

 public:
  explicit DailyPracticeResultPageModel(QObject* parent = nullptr) : PageModel(parent) {}
  DailyPracticeResultPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QVariantMap arguments,
                               QObject* parent = nullptr);

  QVariantMap arguments() const { return arguments_; }
  void setArguments(const QVariantMap& arguments);

  bool completed() const { return result_.completed; }
  QString headline() const;
  QString countedLine() const;
  int streak() const { return result_.streak; }
  int completedDays() const { return result_.completedDays; }
  QString accuracy() const;
  QString accuracyCaption() const;
  QString subjectiveProgress() const;
  QVariantList breakdown() const;
  QStringList badges() const;
  QString badgeCaption() const;

  // The workspace this result belongs to: /daily_practice with the subject
  // and the day when they are known.
  QString workspaceLocation() const;
  // Back and "返回每日打卡": the stack becomes the workspace.
  Q_INVOKABLE void backToWorkspace();
  // "查看排行榜": pushed over this page.
  Q_INVOKABLE void openLeaderboard();

 signals:
  void changed();

 private:
  // The set's subject: the one it was opened with, else the completion's.
  QString setSubjectId() const;
  QVariantMap arguments_;
  DailyPracticeCompletion result_;
};

}  // namespace pellbrook
