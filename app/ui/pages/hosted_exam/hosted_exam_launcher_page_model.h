#pragma once

#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/platform/app_lifecycle.h"
#include "data/areas/hosted_exam/hosted_exam_launcher.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// The page of the legacy mock-exam address ("模拟机考" on the home page). It
// checks once that the address names the signed-in user and the current
// subject, then shows its launcher: the papers by kind, the user's own exams,
// the learning screen and the way to the legacy page, which replaces it when
// the hosted exam is not offered. A chosen entry opens the exam page over it;
// the account is checked again when that page closes and when the app comes
// back to the front.
//
// The page state is "loading" while the launcher checks, "error" with the
// launcher's text once it closed, and "ready" otherwise.
class HostedExamLauncherPageModel : public PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY configured)
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY configured)
  Q_PROPERTY(QVariantMap headers READ headers WRITE setHeaders NOTIFY configured)
  Q_PROPERTY(bool mismatch READ mismatch NOTIFY changed)
  Q_PROPERTY(QString stage READ stage NOTIFY changed)
  Q_PROPERTY(QString appBarTitle READ appBarTitle NOTIFY changed)
  Q_PROPERTY(bool newExamsEnabled READ newExamsEnabled NOTIFY changed)
  Q_PROPERTY(QString kind READ kind NOTIFY changed)
  Q_PROPERTY(QVariantList kinds READ kinds NOTIFY changed)
  Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool opening READ opening NOTIFY changed)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
  Q_PROPERTY(QString listError READ listError NOTIFY changed)
  Q_PROPERTY(QString moreLabel READ moreLabel NOTIFY changed)
  Q_PROPERTY(QVariantMap legacyArguments READ legacyArguments NOTIFY configured)

 public:
  static inline const QString kMismatch = QStringLiteral("账号或科目已变化，请返回后重新进入。");
  static inline const QString kPageTitle = QStringLiteral("模拟机考");

  explicit HostedExamLauncherPageModel(QObject* parent = nullptr);
  // Tests: the route's arguments at once.
  HostedExamLauncherPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QString url,
                            QString title = kPageTitle, QObject* parent = nullptr);
  ~HostedExamLauncherPageModel() override;

  const QString& url() const { return url_; }
  void setUrl(const QString& url);
  const QString& title() const { return title_; }
  void setTitle(const QString& title);
  const QVariantMap& headers() const { return headers_; }
  void setHeaders(const QVariantMap& headers);

  bool mismatch() const { return mismatch_; }
  // "checking", "papers", "legacy" or "closed"; "" before the address is read.
  QString stage() const;
  QString appBarTitle() const;
  bool newExamsEnabled() const;
  QString kind() const;
  QVariantList kinds() const;
  QVariantList entries() const;
  bool loading() const;
  bool opening() const { return opening_; }
  // The footer's text when the list is empty and well.
  QString emptyText() const;
  QString listError() const;
  // "加载更多…" / "重新加载…", or "" when there is nothing more to load.
  QString moreLabel() const;
  QVariantMap legacyArguments() const;

  Q_INVOKABLE void selectKind(const QString& kind);
  // Opens the listed entry at `row`; the learning screen with -1.
  Q_INVOKABLE void openEntry(int row);
  Q_INVOKABLE void openLearning() { openEntry(-1); }
  Q_INVOKABLE void openLegacy();
  Q_INVOKABLE void loadMore();

  // For tests.
  HostedExamLauncher* launcher() const { return launcher_.get(); }

 signals:
  void configured();
  void changed();

 protected:
  void pageReady() override;

 private:
  void resolve();
  void dropLauncher();
  void update();
  QCoro::Task<> choose(std::optional<QString> entryId);

  QString url_;
  QString title_ = kPageTitle;
  QVariantMap headers_;
  bool mismatch_ = false;
  bool opening_ = false;
  std::unique_ptr<HostedExamLauncher> launcher_;
  std::shared_ptr<AppLifecycle> lifecycle_;
};

}  // namespace pellbrook
