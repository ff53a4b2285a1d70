#pragma once

// What stands between the home entry "模拟机考" and the hosted exam page: for
// one signed-in user and one subject it finds out whether the hosted exam is
// offered, lists the papers of a kind or the user's own exams page by page,
// and hands out the binding an exam page opens with. When the hosted exam is
// not there it falls back to the legacy web page; when the signed-in account
// changes it closes for good.
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/areas/hosted_exam/hosted_exam_host.h"
#include "core/state/provider.h"
#include "data/areas/hosted_exam/hosted_exam_api.h"
#include "data/areas/hosted_exam/hosted_exam_listing.h"

namespace pellbrook {

enum class HostedExamLaunchStage { Checking, Papers, Legacy, Closed };

// Opens the proxy for the signed-in user (createCurrentHostedExamApi in the app).
using HostedExamApiFactory = std::function<QCoro::Task<std::shared_ptr<HostedExamApi>>()>;
// Whether the exam page at a URL is deployed (hostedExamPageAvailable in the app).
using HostedExamPageProbe = std::function<QCoro::Task<bool>(QString url, HostedExamCancellation cancellation)>;

// The list kinds, in the order the page offers them.
namespace hosted_exam_kinds {
inline const QString kObjective = QStringLiteral("objective");
inline const QString kCase = QStringLiteral("case");
inline const QString kEssay = QStringLiteral("essay");
inline const QString kHistory = QStringLiteral("history");
}  // namespace hosted_exam_kinds

inline constexpr int kHostedExamPageLimit = 30;

class HostedExamLauncher : public QObject {
  Q_OBJECT
 public:
  static inline const QString kAccountChanged = QStringLiteral("账号已变化，请返回后重新进入。");
  static inline const QString kPapersFailed = QStringLiteral("试卷加载失败，请重试。");
  static inline const QString kHistoryFailed = QStringLiteral("机考记录加载失败，请重试。");
  static inline const QString kOpenFailed = QStringLiteral("考试暂未读取成功，请重试。");

  struct Options {
    // The signed-in user's id now, none when signed out.
    std::function<std::optional<QString>()> currentUserId;
    std::optional<QString> displayName;
    QString userId;  // whom the launcher was opened for
    HostedExamApiFactory createApi;
    HostedExamPageProbe probe;
    QString entryUrl;  // the hosted page that is probed and opened
    QString subjectId;
    std::optional<QString> subjectName;
  };

  struct State {
    HostedExamLaunchStage stage = HostedExamLaunchStage::Checking;
    QString kind = hosted_exam_kinds::kObjective;
    std::vector<HostedExamPaper> items;
    std::optional<QString> nextCursor;
    std::optional<QString> error;
    bool loading = false;
    bool busy = false;  // an entry is being opened
    bool newExamsEnabled = false;
  };

  explicit HostedExamLauncher(Options options, QObject* parent = nullptr);
  ~HostedExamLauncher() override;

  const State& state() const { return state_; }
  bool alive() const { return alive_; }
  const QString& userId() const { return options_.userId; }

  // The first check; later calls do nothing.
  QCoro::Task<> start();
  // The first page of a list (a kind given selects it), or with `more` the next one.
  QCoro::Task<> load(bool more = false, std::optional<QString> selectKind = std::nullopt);
  // The first page of the shown list again; its rows stay shown until the
  // new ones arrive (an exam may have been handed in meanwhile).
  QCoro::Task<> refresh();
  // The binding of a listed entry, or none (a failure shows as the error).
  QCoro::Task<std::optional<HostedExamBinding>> choose(QString entryId);
  // The binding of the learning screen, or none; a failure is passed on.
  QCoro::Task<std::optional<HostedExamBinding>> chooseLearning();
  QCoro::Task<> openLegacy();
  // The user came back (the app resumed, the exam page closed).
  QCoro::Task<> checkAccount();
  // Ends every step for good.
  void dispose();

 signals:
  void changed();

 private:
  bool current(int generation) const { return alive_ && generation == generation_; }
  int nextStep();
  QCoro::Task<> loadPage(bool more, std::optional<QString> selectKind, bool keepRows);
  HostedExamCancellation renewCancellation();
  QCoro::Task<bool> accountHolds();
  QCoro::Task<bool> stepHolds(int step);
  // After `step` failed: a changed account closes the launcher, else
  // `whenAccountHolds` says how the step failed; nothing once a later step took over.
  QCoro::Task<> afterFailedStep(int step, std::function<void()> whenAccountHolds);
  void close();
  void setLegacy();
  // The binding the exam page gets: the launcher's view of the account is
  // checked around every request as well as the proxy's.
  HostedExamBinding guard(HostedExamBinding binding);
  static QCoro::Task<bool> guardedAccount(QPointer<HostedExamLauncher> launcher);
  static QCoro::Task<Json> guardedRequest(
      QPointer<HostedExamLauncher> launcher,
      std::function<QCoro::Task<Json>(HostedExamRequest, HostedExamCancellation)> inner, HostedExamRequest request,
      HostedExamCancellation cancellation);

  Options options_;
  State state_;
  bool alive_ = true;
  bool started_ = false;
  int generation_ = 0;
  std::optional<HostedExamCancellation> cancellation_;
  std::shared_ptr<HostedExamApi> api_;
};

// What the launcher page opens its launchers with; tests replace them.
extern const state::Provider<HostedExamApiFactory> hostedExamRouteApiProvider;
extern const state::Provider<HostedExamPageProbe> hostedExamRouteProbeProvider;
// The hosted exam page's address (hostedExamEntryUrl()).
extern const state::Provider<QString> hostedExamRouteEntryProvider;

// Whether this build can host the hosted exam page: the desktop builds on
// Windows and Linux (where the app is developed and tested) and the mobile ones.
bool supportsHostedExam();

// The exam period of a title (year × 100 + month), none without one. A half
// year counts at its last month: 上半年 as 6, 下半年 as 12.
std::optional<int> hostedExamPaperPeriod(const QString& title);
// Newest period first, titles without one last; ties keep their order.
std::vector<HostedExamPaper> sortHostedExamPapers(std::vector<HostedExamPaper> papers);

}  // namespace pellbrook
