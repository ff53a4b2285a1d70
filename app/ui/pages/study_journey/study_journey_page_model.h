#pragma once

#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>
#include <tuple>

#include <QCoro/QCoroTask>

#include "core/platform/app_lifecycle.h"
#include "core/study_journey/journey_courses.h"
#include "core/study_journey/journey_host.h"
#include "data/areas/study_journey/study_journey_api.h"
#include "data/models/user_model.h"
#include "services/update/update_guard.h"
#include "ui/page_model/hosted_web_page_model.h"

namespace pellbrook {

// One study-journey course in a web view of its own, and the app's end of its
// bridge. It decides whose data the course may show (the owner key) and keeps
// that current through sign-ins and returns to the foreground, reloads or
// stops the web page when it must, and routes the back action into it.
//
// Late results are fenced by the host's counters: the page generation (every
// start of the view), the owner generation (every owner resolution) and the
// request epoch. The page state is "loading" (the loading card), "ready" (the
// course) or "error" with one of the texts below.
class StudyJourneyPageModel : public pellbrook::HostedWebPageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantMap arguments READ arguments WRITE setArguments NOTIFY configured)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY configured)
  Q_PROPERTY(QString loadingTitle READ loadingTitle NOTIFY configured)
  Q_PROPERTY(int progress READ progress NOTIFY changed)
  Q_PROPERTY(bool loginPromptShown READ loginPromptShown NOTIFY changed)
  Q_PROPERTY(bool loggingIn READ loggingIn NOTIFY changed)
  Q_PROPERTY(bool exiting READ exiting NOTIFY changed)

 public:
  static inline const QString kUnsupported = QStringLiteral("当前设备暂不支持打开学习页面");
  static inline const QString kAddressChanged = QStringLiteral("页面地址已变化，请重新打开学习内容");
  static inline const QString kLoadFailed = QStringLiteral("页面加载失败，请检查网络后重试");
  static inline const QString kLoadTimedOut = QStringLiteral("课程加载超时，请检查网络后重试");
  // The name of the page's way to the app (window.RNWebView).
  static inline const QString kMessageObject = QStringLiteral("RNWebView");

  struct Limits {
    std::chrono::milliseconds owner{4000};
    std::chrono::milliseconds load{120000};
    std::chrono::milliseconds script{10000};
  };
  // What tests put in place of the engine and the server's address.
  struct Seams {
    ControllerFactory factory;
    FrameScheduler frames;
    std::optional<QString> apiBaseUrl;
  };

  explicit StudyJourneyPageModel(QObject* parent = nullptr);
  // Tests: the page of `arguments` (studyJourneyPageArguments), started at once.
  StudyJourneyPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QVariantMap arguments,
                        bool active, Limits limits, Seams seams, QObject* parent = nullptr);
  ~StudyJourneyPageModel() override;

  QVariantMap arguments() const { return arguments_; }
  void setArguments(const QVariantMap& arguments);
  bool active() const { return active_; }
  void setActive(bool active);

  QString loadingTitle() const;
  int progress() const { return progress_; }
  bool loginPromptShown() const;
  bool loggingIn() const { return loggingIn_; }

  // "去登录", or the course asking for a login.
  Q_INVOKABLE void login();
  // "返回", or the course asking to be closed: once.
  Q_INVOKABLE void close();
  // The user's back: into the course while it is ready, else close().
  Q_INVOKABLE void back();

  // For tests.
  const std::optional<JourneyCourse>& course() const { return course_; }
  QString entryAddress() const;
  const JourneyHost* host() const { return host_.get(); }
  bool loadTimerRunning() const { return loadTimer_.isActive(); }
  bool holdsUpdates() const { return activity_.valid(); }

  // Whose data the course may show, without waiting: the trimmed id of a
  // user in memory with an id and a phone number or nickname, else "guest".
  static QString quickOwnerOf(const std::optional<User>& user);

 protected:
  void pageReady() override;
  // "重试": the view starts again.
  void reload() override;
  // Every way of leaving goes through back() while the page is shown and not leaving.
  void updatePopInterceptor() override;

 private:
  QString quickOwner() const;
  QCoro::Task<QString> resolveOwner();
  QCoro::Task<QString> boundedOwner();
  QCoro::Task<> settleStartOwner(int ownerGeneration);
  QCoro::Task<> followOwner();
  QCoro::Task<> startView();
  QCoro::Task<> loadEntry(std::shared_ptr<WebViewController> controller, int generation);
  QCoro::Task<> loginFlow();
  void subscribe(WebViewController* controller, int generation);
  bool current(int generation) const;
  void fail(const QString& text);
  void setLoading(bool loading, int progress);
  void stopView(int generation);
  void beginActivity();
  void endActivity();
  void makeHost();
  WebViewOptions viewOptions();

  Limits limits_;
  std::optional<QString> apiBaseUrl_;
  QVariantMap arguments_;
  std::optional<JourneyCourse> course_;
  QString knowledgePointId_;
  QString knowledgePointName_;
  bool active_ = false;
  std::shared_ptr<AppLifecycle> lifecycle_;
  AppLifecycleState lifecycleState_ = AppLifecycleState::Resumed;
  // The user fields the owner follows: id, phone number, nickname.
  std::optional<std::tuple<QString, QString, QString>> followedUser_;

  std::unique_ptr<StudyJourneyApi> api_;
  std::unique_ptr<JourneyHost> host_;
  QTimer loadTimer_;
  int progress_ = 0;
  bool loading_ = true;
  bool loggingIn_ = false;
  // The stored session was a guest's when the owner was last resolved.
  bool guestSessionStored_ = false;
  UpdateGuard::Activity activity_;
};

}  // namespace pellbrook
