/*
 * Connects the mock-exam launcher to its page: it checks the address against the signed-in user
 * and current subject, owns the launcher that fits them, and turns the launcher's state into
 * properties for QML. A changed argument goes through resolve(), which drops the old launcher,
 * builds a new one on a match and starts it after the route transition. The launcher's change
 * signal then runs update(), which sets the page status. Coroutines hold guarded pointers and
 * compare launchers after each wait, because both the page and its launcher can be replaced
 * meanwhile.
 */
#include "ui/pages/hosted_exam/hosted_exam_launcher_page_model.h"

#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

#include "core/async/launch.h"
#include "data/storage/subject_providers.h"
#include "data/session/current_user_provider.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/route_transition.h"
#include "ui/pages/hosted_exam/hosted_exam_web_view_model.h"

namespace pellbrook {
namespace {

using Self = QPointer<HostedExamLauncherPageModel>;
namespace kinds = hosted_exam_kinds;

struct KindLabel {
  const QString& kind;
  const char* label;
};

// The order here is the order of the rows that kinds() returns.
const KindLabel kKindLabels[] = {{kinds::kObjective, "综合知识"},
                                 {kinds::kCase, "案例分析"},
                                 {kinds::kEssay, "论文"},
                                 {kinds::kHistory, "新版机考记录"}};

// An unknown state gives an empty label, so its row is still listed but has no subtitle text.
QString stateLabel(const QString& state) {
  if (state == QLatin1String("active")) return QStringLiteral("继续考试");
  if (state == QLatin1String("expired")) return QStringLiteral("待交卷");
  if (state == QLatin1String("submitted")) return QStringLiteral("查看成绩");
  return {};
}

// Whole minutes, rounded up: 5,401 s read 91 分钟.
QString durationLabel(qint64 seconds) { return QString::number((seconds + 59) / 60) + QStringLiteral(" 分钟"); }

// Only the launcher the page still shows starts.
QCoro::Task<> startShown(Self page, QPointer<HostedExamLauncher> launcher) {
  if (!page || !launcher || page->launcher() != launcher.data()) co_return;
  auto starting = launcher->start();
  co_await std::move(starting);
}

}  // namespace

HostedExamLauncherPageModel::HostedExamLauncherPageModel(QObject* parent) : PageModel(parent) {}

HostedExamLauncherPageModel::HostedExamLauncherPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                                     QString url, QString title, QObject* parent)
    : PageModel(std::move(container), router, parent), url_(std::move(url)), title_(std::move(title)) {
  componentComplete();
}

HostedExamLauncherPageModel::~HostedExamLauncherPageModel() { dropLauncher(); }

// Until the page is ready a setter only stores its value, so that arguments set one after another
// do not each build a launcher. Afterwards any real change, in the title or headers too, starts
// over with a new launcher.
void HostedExamLauncherPageModel::setUrl(const QString& url) {
  if (url == url_) return;
  url_ = url;
  emit configured();
  if (isReady()) resolve();
}

void HostedExamLauncherPageModel::setTitle(const QString& title) {
  if (title == title_) return;
  title_ = title;
  emit configured();
  if (isReady()) resolve();
}

void HostedExamLauncherPageModel::setHeaders(const QVariantMap& headers) {
  if (headers == headers_) return;
  headers_ = headers;
  emit configured();
  if (isReady()) resolve();
}

void HostedExamLauncherPageModel::pageReady() {
  if (hasContainer()) {
    lifecycle_ = container()->read(appLifecycleProvider);
    // launcher_ is looked up when the signal arrives, so the check reaches the current launcher
    // even after resolve() has replaced the earlier one.
    connect(lifecycle_.get(), &AppLifecycle::stateChanged, this, [this](AppLifecycleState state) {
      if (state == AppLifecycleState::Resumed && launcher_) {
        launch(launcher_->checkAccount(), QStringLiteral("机考账号检查"));
      }
    });
  }
  resolve();
}

// Disconnects first, so that nothing the launcher signals while being disposed reaches update().
// Afterwards launcher_ is null, and Qt deletes the object from the event loop, which lets this be
// called while the launcher's own code is on the stack.
void HostedExamLauncherPageModel::dropLauncher() {
  if (!launcher_) return;
  launcher_->disconnect(this);
  launcher_->dispose();
  // Steps still awaiting drop their results once disposed; the object goes later.
  launcher_.release()->deleteLater();
}

void HostedExamLauncherPageModel::resolve() {
  dropLauncher();
  opening_ = false;
  // Mismatch is assumed until the address is proved to fit. Having no container, user or subject
  // therefore ends as a mismatch without a launcher.
  mismatch_ = true;
  std::optional<User> user;
  std::optional<Subject> subject;
  if (hasContainer()) {
    user = container()->read(currentUserProvider)->state();
    subject = container()->read(currentSubjectProvider)->subject();
  }
  // The ids are read from the query inside the fragment, not from the address's own query:
  // "#/exam?userId=7&subjectId=3" gives user 7 and subject 3, while the same parameters placed
  // before the "#" are not seen.
  const QUrlQuery query(QUrl(QUrl(url_).fragment()).query());
  if (user && subject && query.queryItemValue(QStringLiteral("userId")) == user->id &&
      query.queryItemValue(QStringLiteral("subjectId")) == subject->id) {
    mismatch_ = false;
    const Self self(this);
    HostedExamLauncher::Options options{
        .currentUserId = [self]() -> std::optional<QString> {
          if (!self || !self->hasContainer()) return std::nullopt;
          const auto& signedIn = self->container()->read(currentUserProvider)->state();
          if (!signedIn) return std::nullopt;
          return signedIn->id;
        },
        .displayName = user->nickname.isEmpty() ? std::nullopt : std::optional<QString>(user->nickname),
        .userId = user->id,
        .createApi = container()->read(hostedExamRouteApiProvider),
        .probe = container()->read(hostedExamRouteProbeProvider),
        .entryUrl = container()->read(hostedExamRouteEntryProvider),
        .subjectId = subject->id,
        .subjectName = subject->name,
    };
    launcher_ = std::make_unique<HostedExamLauncher>(std::move(options));
    connect(launcher_.get(), &HostedExamLauncher::changed, this, &HostedExamLauncherPageModel::update);
    const QPointer<HostedExamLauncher> launcher(launcher_.get());
    // Both are passed as guarded pointers, so a start still waiting for the transition does
    // nothing if the launcher has been replaced by then.
    scheduleAfterRouteTransition(this, [self, launcher] { return startShown(self, launcher); });
  }
  update();
}

void HostedExamLauncherPageModel::update() {
  // A mismatch is not a page error: the status is ready, and the page learns of it through the
  // mismatch property.
  if (mismatch_) {
    setPageStatus(PageStatus::Ready);
  } else if (launcher_) {
    switch (launcher_->state().stage) {
      case HostedExamLaunchStage::Checking:
        setPageStatus(PageStatus::Loading);
        break;
      case HostedExamLaunchStage::Closed:
        setPageStatus(PageStatus::Error, launcher_->state().error.value_or(HostedExamLauncher::kAccountChanged));
        break;
      default:
        setPageStatus(PageStatus::Ready);
        break;
    }
  }
  emit changed();
}

QString HostedExamLauncherPageModel::stage() const {
  if (!launcher_) return {};
  switch (launcher_->state().stage) {
    case HostedExamLaunchStage::Checking:
      return QStringLiteral("checking");
    case HostedExamLaunchStage::Papers:
      return QStringLiteral("papers");
    case HostedExamLaunchStage::Legacy:
      return QStringLiteral("legacy");
    case HostedExamLaunchStage::Closed:
      return QStringLiteral("closed");
  }
  return {};
}

QString HostedExamLauncherPageModel::appBarTitle() const {
  return newExamsEnabled() ? QStringLiteral("选择模拟试卷") : kPageTitle;
}

bool HostedExamLauncherPageModel::newExamsEnabled() const { return launcher_ && launcher_->state().newExamsEnabled; }

QString HostedExamLauncherPageModel::kind() const { return launcher_ ? launcher_->state().kind : QString(); }

QVariantList HostedExamLauncherPageModel::kinds() const {
  QVariantList rows;
  for (const KindLabel& k : kKindLabels) {
    // While new exams are not enabled, only the history kind is offered.
    if (!newExamsEnabled() && k.kind != kinds::kHistory) continue;
    rows.append(QVariantMap{{QStringLiteral("kind"), k.kind}, {QStringLiteral("label"), QString::fromUtf8(k.label)}});
  }
  return rows;
}

QVariantList HostedExamLauncherPageModel::entries() const {
  QVariantList rows;
  if (!launcher_) return rows;
  for (const HostedExamPaper& paper : launcher_->state().items) {
    rows.append(QVariantMap{{QStringLiteral("id"), paper.id},
                            {QStringLiteral("title"), paper.title},
                            {QStringLiteral("subtitle"),
                             paper.state ? stateLabel(*paper.state) : durationLabel(paper.durationSeconds)}});
  }
  return rows;
}

bool HostedExamLauncherPageModel::loading() const { return launcher_ && launcher_->state().loading; }

QString HostedExamLauncherPageModel::emptyText() const {
  if (!launcher_) return {};
  const auto& s = launcher_->state();
  // An empty list counts as empty only when nothing is loading and no error is set, so this text
  // does not appear together with listError().
  if (s.loading || !s.items.empty() || s.error) return {};
  return s.kind == kinds::kHistory ? QStringLiteral("本页暂无新版机考记录") : QStringLiteral("当前科目暂无此类试卷");
}

QString HostedExamLauncherPageModel::listError() const {
  // Outside the papers stage the error is not a list error; for a closed launcher update() already
  // shows it as the page's error.
  if (!launcher_ || launcher_->state().stage != HostedExamLaunchStage::Papers) return {};
  return launcher_->state().error.value_or(QString());
}

QString HostedExamLauncherPageModel::moreLabel() const {
  if (!launcher_) return {};
  const auto& s = launcher_->state();
  if (s.loading || (!s.nextCursor && !s.error)) return {};
  const bool history = s.kind == kinds::kHistory;
  // An error takes precedence over a cursor, so after a failed next page the label offers to
  // reload, not to load more.
  if (s.error) return history ? QStringLiteral("重新加载记录") : QStringLiteral("重新加载试卷");
  return history ? QStringLiteral("加载更多记录") : QStringLiteral("加载更多试卷");
}

QVariantMap HostedExamLauncherPageModel::legacyArguments() const {
  QVariantMap args{{QStringLiteral("url"), url_},
                   {QStringLiteral("title"), title_},
                   {QStringLiteral("mockExamCloseButton"), true}};
  // The key is left out entirely when there are no headers.
  if (!headers_.isEmpty()) args.insert(QStringLiteral("headers"), headers_);
  return args;
}

void HostedExamLauncherPageModel::selectKind(const QString& kind) {
  // While an entry is being opened, the list and its kind stay as they are; the other actions
  // below are held back in the same way.
  if (!launcher_ || opening_) return;
  launch(launcher_->load(false, kind), QStringLiteral("机考列表加载"));
}

void HostedExamLauncherPageModel::loadMore() {
  if (!launcher_ || opening_) return;
  // With a cursor the next page; after a failure without one, the first again.
  const bool more = launcher_->state().nextCursor.has_value();
  launch(launcher_->load(more), QStringLiteral("机考列表加载"));
}

void HostedExamLauncherPageModel::openLegacy() {
  if (!launcher_ || opening_) return;
  launch(launcher_->openLegacy(), QStringLiteral("旧版机考打开"));
}

void HostedExamLauncherPageModel::openEntry(int row) {
  if (!launcher_ || opening_) return;
  std::optional<QString> entryId;
  if (row >= 0) {
    const auto& items = launcher_->state().items;
    // The row comes from the page and may refer to a list that has since become shorter, so it is
    // checked against the current one.
    if (row >= int(items.size())) return;
    entryId = items[std::size_t(row)].id;
  }
  launch(choose(std::move(entryId)), QStringLiteral("机考打开"));
}

// The id is taken by value because the coroutine runs on after openEntry() has returned, when the
// list it came from may have changed.
QCoro::Task<> HostedExamLauncherPageModel::choose(std::optional<QString> entryId) {
  const Self self(this);
  const QPointer<HostedExamLauncher> launcher(launcher_.get());
  // Set before the first await, so that a second tap is ignored until this one has finished.
  opening_ = true;
  emit changed();
  std::exception_ptr failure;
  try {
    auto choosing = entryId ? launcher->choose(*entryId) : launcher->chooseLearning();
    const std::optional<HostedExamBinding> binding = co_await std::move(choosing);
    // There may be no binding, and during the wait the page may have closed or resolve() may have
    // put in another launcher. In each case the exam page is not opened.
    if (binding && self && launcher && self->launcher_.get() == launcher.data() && self->router()) {
      const QVariantMap arguments{
          {QStringLiteral("binding"),
           QVariant::fromValue(HostedExamBindingHandle(std::make_shared<const HostedExamBinding>(*binding)))}};
      auto pushed = self->router()->pushPageForResult(QStringLiteral("HostedExamWebView"), arguments);
      co_await std::move(pushed);
      // The exam page can stay open for long, so the launcher is compared again before the account
      // check and once more before the refresh.
      if (self && launcher && self->launcher_.get() == launcher.data()) {
        auto checking = launcher->checkAccount();
        co_await std::move(checking);
      }
      // The exam may have been handed in or begun there: the list says so now.
      if (self && launcher && self->launcher_.get() == launcher.data()) launch(launcher->refresh(), QStringLiteral("机考列表加载"));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // If the launcher was replaced, resolve() has already cleared opening_, and the flag may by now
  // belong to an opening under the new launcher.
  if (self && launcher && self->launcher_.get() == launcher.data()) {
    self->opening_ = false;
    emit self->changed();
  }
  // Rethrown only after opening_ is cleared, so that a failure still reaches launch() but does not
  // leave the page's actions blocked.
  if (failure) std::rethrow_exception(failure);
}

}  // namespace pellbrook
