#pragma once

#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/async/one_shot.h"
#include "data/areas/hosted_exam/hosted_exam_host.h"
#include "core/platform/app_lifecycle.h"
#include "ui/page_model/hosted_web_page_model.h"

namespace pellbrook {

// How the launcher hands its binding to the pushed page (a page argument).
using HostedExamBindingHandle = std::shared_ptr<const HostedExamBinding>;

// The full-window page of one hosted mock exam: its own web view (with the
// signed-in user's persistent profile), the bridge host of each document, the
// connection watchdog and the way out.
//
// Every open, failure and disposal starts a new attempt; each asynchronous
// step remembers the attempt it belongs to and stops once that has moved on,
// so a reload never mixes two web views or two hosts. The page state is
// "loading" while connecting (a banner over the web view), "ready" once the
// page has shaken hands and "error" with the failure's text.
class HostedExamWebViewModel : public pellbrook::HostedWebPageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariant binding READ bindingValue WRITE setBindingValue NOTIFY configured)
  Q_PROPERTY(bool leaveDialogOpen READ leaveDialogOpen NOTIFY changed)

 public:
  static inline const QString kEntryUnavailable = QStringLiteral("机考入口不可用，请返回。");
  static inline const QString kNoConnection = QStringLiteral("机考页面暂时无法连接，请重试。");
  static inline const QString kLoadFailed = QStringLiteral("机考页面加载失败，请检查网络后重试。");
  static inline const QString kAddressChanged = QStringLiteral("机考页面地址已变化，请重新进入。");
  static inline const QString kStartFailed = QStringLiteral("机考页面初始化失败，请重试。");
  static inline const QString kConnectionLost = QStringLiteral("机考页面连接中断，请重试。");
  static inline const QString kAccountChanged = QStringLiteral("账号已变化，请返回后重新进入。");
  static inline const QString kAccountUnknown = QStringLiteral("账号状态无法确认，请重新进入。");
  // The name of the page's way to the app (window.PellbrookExam).
  static inline const QString kMessageObject = QStringLiteral("PellbrookExam");

  struct Limits {
    std::chrono::milliseconds create{15000};
    std::chrono::milliseconds load{15000};
    std::chrono::milliseconds watchdog{20000};
    std::chrono::milliseconds readyInterval{250};
    int readyTries = 8;
    // A script the page never answers gives up after this long.
    std::chrono::milliseconds script{10000};
    // After the handshake a close press only tells the page; a page that has
    // not left this long after such a press is treated as silent.
    std::chrono::milliseconds silentPage{4000};
  };
  using ChannelGenerator = HostedExamHost::ChannelGenerator;

  explicit HostedExamWebViewModel(QObject* parent = nullptr);
  // Tests: everything the page would find itself, and the limits.
  HostedExamWebViewModel(std::shared_ptr<state::Container> container, AppRouter* router, Limits limits,
                         ControllerFactory factory, FrameScheduler frames, QString profileFolder,
                         QObject* parent = nullptr);
  ~HostedExamWebViewModel() override;

  QVariant bindingValue() const { return QVariant::fromValue(binding_); }
  void setBindingValue(const QVariant& value);
  // A new binding opens the exam again.
  void setBinding(HostedExamBindingHandle binding);
  void setChannelGenerator(ChannelGenerator generator) { channelGenerator_ = std::move(generator); }

  bool leaveDialogOpen() const { return leaveDialog_.has_value(); }

  // The close button, the error view's "返回应用", and every pop of the page.
  Q_INVOKABLE void back();
  // The "返回应用" dialog's answer: true leaves the page.
  Q_INVOKABLE void answerLeaveDialog(bool leave);

  // For tests.
  const HostedExamHost* host() const { return host_.get(); }
  int attempt() const { return attempt_; }
  bool watchdogRunning() const { return watchdog_.isActive(); }
  // The page was told "mock-exam:back" and has not left since.
  bool pageSilent() const { return pageSilent_; }

 protected:
  void pageReady() override;
  // "重新加载": a new web view, host and channel.
  void reload() override;
  // Every way of leaving goes through back() until the page exits.
  void updatePopInterceptor() override;

 private:
  bool current(int attempt) const { return !disposed_ && attempt == attempt_; }
  QCoro::Task<> open();
  QCoro::Task<> bootstrap(int attempt, std::shared_ptr<WebViewController> controller);
  void subscribe(WebViewController* controller, int attempt);
  void startDocument(int attempt);
  void armTimer(int attempt);
  QCoro::Task<> receive(QString message, int attempt);
  void fail(const QString& text, int attempt);
  void release();
  QCoro::Task<> goBack();
  QCoro::Task<> checkAccountOnResume(int attempt);
  void exit();
  void setLoading(bool loading);
  HostedExamPageCallbacks callbacks(int attempt);
  WebViewOptions viewOptions();

  Limits limits_;
  int document_ = 0;  // counts the documents started in the view (a reload starts one)
  ChannelGenerator channelGenerator_ = randomHostedExamChannel;
  HostedExamBindingHandle binding_;
  std::shared_ptr<AppLifecycle> lifecycle_;

  // Shared with the steps that await it: a host may end inside its own call.
  std::shared_ptr<HostedExamHost> host_;
  QTimer watchdog_;
  int attempt_ = 0;
  bool loading_ = true;
  bool backInProgress_ = false;
  bool documentStarted_ = false;
  // Runs from telling a ready page "mock-exam:back" until it counts as silent.
  QTimer silentTimer_;
  bool pageSilent_ = false;
  std::optional<OneShot<bool>> leaveDialog_;
};

}  // namespace pellbrook

Q_DECLARE_METATYPE(pellbrook::HostedExamBindingHandle)
