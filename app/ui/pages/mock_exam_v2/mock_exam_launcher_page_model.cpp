/*
 * Lets the user pick a mock exam and opens it in the web view, with a MockExamLauncher doing the
 * account checks and list loading. resolve() compares the user and subject named in the url with
 * the current ones and builds a launcher only when both match. Each change the launcher signals
 * runs update(), which sets the page status and makes QML read the labels and rows again from the
 * launcher's state. A new url, title or headers replaces the launcher, so steps that waited
 * compare the one they began with to the one in place before acting on the page.
 */
#include "ui/pages/mock_exam_v2/mock_exam_launcher_page_model.h"

#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

#include "core/async/launch.h"
#include "data/storage/subject_providers.h"
#include "data/session/current_user_provider.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/route_transition.h"
#include "ui/pages/mock_exam_v2/mock_exam_web_view_model.h"

namespace pellbrook {
namespace {

using Self = QPointer<MockExamLauncherPageModel>;
namespace kinds = mock_exam_kinds;

// Holds a reference to the kind, so it must name a constant that outlives the table. The label is
// UTF-8 and is converted when the rows are built.
struct KindLabel {
  const QString& kind;
  const char* label;
};

const KindLabel kKindLabels[] = {{kinds::kObjective, "综合知识"},
                                 {kinds::kCase, "案例分析"},
                                 {kinds::kEssay, "论文"},
                                 {kinds::kHistory, "新版机考记录"}};

QString stateLabel(const QString& state) {
  if (state == QLatin1String("active")) return QStringLiteral("继续考试");
  if (state == QLatin1String("expired")) return QStringLiteral("待交卷");
  if (state == QLatin1String("submitted")) return QStringLiteral("查看成绩");
  // An unknown state gives an empty subtitle.
  return {};
}

// Whole minutes, rounded up: 5,401 s read 91 分钟.
QString durationLabel(qint64 seconds) { return QString::number((seconds + 59) / 60) + QStringLiteral(" 分钟"); }

// Only the launcher the page still shows starts.
QCoro::Task<> startShown(Self page, QPointer<MockExamLauncher> launcher) {
  // During the transition the page may have closed, or resolve() may have put another launcher in
  // place, which has its own start scheduled.
  if (!page || !launcher || page->launcher() != launcher.data()) co_return;
  auto starting = launcher->start();
  co_await std::move(starting);
}

}  // namespace

MockExamLauncherPageModel::MockExamLauncherPageModel(QObject* parent) : PageModel(parent) {}

MockExamLauncherPageModel::MockExamLauncherPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                                     QString url, QString title, QObject* parent)
    : PageModel(std::move(container), router, parent), url_(std::move(url)), title_(std::move(title)) {
  componentComplete();
}

MockExamLauncherPageModel::~MockExamLauncherPageModel() { dropLauncher(); }

void MockExamLauncherPageModel::setUrl(const QString& url) {
  // Setting the same value again keeps the running launcher; a real change on a ready page drops
  // it and starts over.
  if (url == url_) return;
  url_ = url;
  emit configured();
  if (isReady()) resolve();
}

void MockExamLauncherPageModel::setTitle(const QString& title) {
  if (title == title_) return;
  title_ = title;
  emit configured();
  // The title only goes into the legacy page's arguments, yet a change of it resolves again just
  // like the url.
  if (isReady()) resolve();
}

void MockExamLauncherPageModel::setHeaders(const QVariantMap& headers) {
  if (headers == headers_) return;
  headers_ = headers;
  emit configured();
  if (isReady()) resolve();
}

void MockExamLauncherPageModel::pageReady() {
  if (hasContainer()) {
    lifecycle_ = container()->read(appLifecycleProvider);
    connect(lifecycle_.get(), &AppLifecycle::stateChanged, this, [this](AppLifecycleState state) {
      // The account may have changed while the app was in the background. launcher_ is read when
      // the event comes, so the check reaches whichever launcher is in place then.
      if (state == AppLifecycleState::Resumed && launcher_) {
        launch(launcher_->checkAccount(), QStringLiteral("机考账号检查"));
      }
    });
  }
  resolve();
}

void MockExamLauncherPageModel::dropLauncher() {
  if (!launcher_) return;
  // Disconnected first, so nothing the launcher signals while being disposed reaches update().
  launcher_->disconnect(this);
  launcher_->dispose();
  // Steps still awaiting drop their results once disposed; the object goes later.
  launcher_.release()->deleteLater();
}

void MockExamLauncherPageModel::resolve() {
  dropLauncher();
  // A choose() still waiting on the dropped launcher will not clear this flag, because it finds
  // another launcher in place; it has to be cleared here.
  opening_ = false;
  // Assumed until the ids are shown to match, so a missing container, user or subject counts as a
  // mismatch too.
  mismatch_ = true;
  std::optional<User> user;
  std::optional<Subject> subject;
  if (hasContainer()) {
    user = container()->read(currentUserProvider)->state();
    subject = container()->read(currentSubjectProvider)->subject();
  }
  // The ids are read from the query inside the fragment: after the #, "/exam?userId=7&subjectId=3"
  // yields 7 and 3. Ids in the ordinary query before the # are not seen.
  const QUrlQuery query(QUrl(QUrl(url_).fragment()).query());
  if (user && subject && query.queryItemValue(QStringLiteral("userId")) == user->id &&
      query.queryItemValue(QStringLiteral("subjectId")) == subject->id) {
    mismatch_ = false;
    const Self self(this);
    MockExamLauncher::Options options{
        .currentUserId = [self]() -> std::optional<QString> {
          // Answers with whoever is signed in at the time of the call, while userId below stays
          // the one this launcher was built for. The page is held weakly because the launcher is
          // deleted later and can outlast it.
          if (!self || !self->hasContainer()) return std::nullopt;
          const auto& signedIn = self->container()->read(currentUserProvider)->state();
          if (!signedIn) return std::nullopt;
          return signedIn->id;
        },
        .displayName = user->nickname.isEmpty() ? std::nullopt : std::optional<QString>(user->nickname),
        .userId = user->id,
        .createApi = container()->read(mockExamRouteApiProvider),
        .probe = container()->read(mockExamRouteProbeProvider),
        .entryUrl = container()->read(mockExamRouteEntryProvider),
        .subjectId = subject->id,
        .subjectName = subject->name,
    };
    launcher_ = std::make_unique<MockExamLauncher>(std::move(options));
    connect(launcher_.get(), &MockExamLauncher::changed, this, &MockExamLauncherPageModel::update);
    const QPointer<MockExamLauncher> launcher(launcher_.get());
    // Both pointers are weak, so the scheduled start does not keep the page or a dropped launcher
    // alive.
    scheduleAfterRouteTransition(this, [self, launcher] { return startShown(self, launcher); });
  }
  // Shows the outcome at once: a mismatch is Ready without waiting for anything.
  update();
}

void MockExamLauncherPageModel::update() {
  if (mismatch_) {
    // A mismatch has no launcher to wait for, so it counts as Ready and not as an error.
    setPageStatus(PageStatus::Ready);
  } else if (launcher_) {
    switch (launcher_->state().stage) {
      case MockExamLaunchStage::Checking:
        setPageStatus(PageStatus::Loading);
        break;
      case MockExamLaunchStage::Closed:
        // A launcher that closed without an error of its own is reported as a change of account.
        setPageStatus(PageStatus::Error, launcher_->state().error.value_or(MockExamLauncher::kAccountChanged));
        break;
      default:
        setPageStatus(PageStatus::Ready);
        break;
    }
  }
  emit changed();
}

QString MockExamLauncherPageModel::stage() const {
  // Empty means there is no launcher, which on a resolved page is a mismatch.
  if (!launcher_) return {};
  switch (launcher_->state().stage) {
    case MockExamLaunchStage::Checking:
      return QStringLiteral("checking");
    case MockExamLaunchStage::Papers:
      return QStringLiteral("papers");
    case MockExamLaunchStage::Legacy:
      return QStringLiteral("legacy");
    case MockExamLaunchStage::Closed:
      return QStringLiteral("closed");
  }
  return {};
}

QString MockExamLauncherPageModel::appBarTitle() const {
  return newExamsEnabled() ? QStringLiteral("选择模拟试卷") : kPageTitle;
}

bool MockExamLauncherPageModel::newExamsEnabled() const { return launcher_ && launcher_->state().newExamsEnabled; }

QString MockExamLauncherPageModel::kind() const { return launcher_ ? launcher_->state().kind : QString(); }

QVariantList MockExamLauncherPageModel::kinds() const {
  QVariantList rows;
  for (const KindLabel& k : kKindLabels) {
    // Without new exams only the history of earlier ones can be picked.
    if (!newExamsEnabled() && k.kind != kinds::kHistory) continue;
    rows.append(QVariantMap{{QStringLiteral("kind"), k.kind}, {QStringLiteral("label"), QString::fromUtf8(k.label)}});
  }
  return rows;
}

QVariantList MockExamLauncherPageModel::entries() const {
  QVariantList rows;
  if (!launcher_) return rows;
  for (const MockExamPaper& paper : launcher_->state().items) {
    // A paper with a state shows what can be done with it; one without shows its length, so 5400 s
    // reads 90 分钟.
    rows.append(QVariantMap{{QStringLiteral("id"), paper.id},
                            {QStringLiteral("title"), paper.title},
                            {QStringLiteral("subtitle"),
                             paper.state ? stateLabel(*paper.state) : durationLabel(paper.durationSeconds)}});
  }
  return rows;
}

bool MockExamLauncherPageModel::loading() const { return launcher_ && launcher_->state().loading; }

QString MockExamLauncherPageModel::emptyText() const {
  if (!launcher_) return {};
  const auto& s = launcher_->state();
  // Says the list is empty only when that is known: not while loading and not after a failure,
  // which listError tells.
  if (s.loading || !s.items.empty() || s.error) return {};
  return s.kind == kinds::kHistory ? QStringLiteral("本页暂无新版机考记录") : QStringLiteral("当前科目暂无此类试卷");
}

QString MockExamLauncherPageModel::listError() const {
  // Outside the Papers stage the error is not a list error; for Closed, update() puts it in the
  // page status.
  if (!launcher_ || launcher_->state().stage != MockExamLaunchStage::Papers) return {};
  return launcher_->state().error.value_or(QString());
}

QString MockExamLauncherPageModel::moreLabel() const {
  if (!launcher_) return {};
  const auto& s = launcher_->state();
  // No button while loading, nor when the list is complete, that is, without a next cursor or an
  // error.
  if (s.loading || (!s.nextCursor && !s.error)) return {};
  const bool history = s.kind == kinds::kHistory;
  // An error goes before the cursor: with both, the label offers to reload, although loadMore()
  // then asks for the next page.
  if (s.error) return history ? QStringLiteral("重新加载记录") : QStringLiteral("重新加载试卷");
  return history ? QStringLiteral("加载更多记录") : QStringLiteral("加载更多试卷");
}

QVariantMap MockExamLauncherPageModel::legacyArguments() const {
  QVariantMap args{{QStringLiteral("url"), url_},
                   {QStringLiteral("title"), title_},
                   {QStringLiteral("mockExamCloseButton"), true}};
  // The key is left out when there are no headers, so the receiver must not count on it.
  if (!headers_.isEmpty()) args.insert(QStringLiteral("headers"), headers_);
  return args;
}

void MockExamLauncherPageModel::selectKind(const QString& kind) {
  // While an exam is being opened the list is left alone, here and in the three methods below.
  if (!launcher_ || opening_) return;
  launch(launcher_->load(false, kind), QStringLiteral("机考列表加载"));
}

void MockExamLauncherPageModel::loadMore() {
  if (!launcher_ || opening_) return;
  // With a cursor the next page; after a failure without one, the first again.
  const bool more = launcher_->state().nextCursor.has_value();
  launch(launcher_->load(more), QStringLiteral("机考列表加载"));
}

void MockExamLauncherPageModel::openLegacy() {
  if (!launcher_ || opening_) return;
  launch(launcher_->openLegacy(), QStringLiteral("旧版机考打开"));
}

void MockExamLauncherPageModel::openEntry(int row) {
  if (!launcher_ || opening_) return;
  std::optional<QString> entryId;
  // A negative row stands for no entry and leads to chooseLearning(); a row past the end, as after
  // the list has shrunk, is ignored.
  if (row >= 0) {
    const auto& items = launcher_->state().items;
    if (row >= int(items.size())) return;
    // The id is copied, so a later change of the list does not alter what is opened.
    entryId = items[std::size_t(row)].id;
  }
  launch(choose(std::move(entryId)), QStringLiteral("机考打开"));
}

QCoro::Task<> MockExamLauncherPageModel::choose(std::optional<QString> entryId) {
  const Self self(this);
  const QPointer<MockExamLauncher> launcher(launcher_.get());
  // Set before the first await; as QCoro tasks start at once, a second tap already finds it set.
  opening_ = true;
  emit changed();
  std::exception_ptr failure;
  try {
    auto choosing = entryId ? launcher->choose(*entryId) : launcher->chooseLearning();
    const std::optional<MockExamBinding> binding = co_await std::move(choosing);
    // Without a binding nothing opens. Page, launcher and router are asked for again because each
    // may have gone during the await, and the binding belongs to the launcher that gave it.
    if (binding && self && launcher && self->launcher_.get() == launcher.data() && self->router()) {
      const QVariantMap arguments{
          {QStringLiteral("binding"),
           QVariant::fromValue(MockExamBindingHandle(std::make_shared<const MockExamBinding>(*binding)))}};
      auto pushed = self->router()->pushPageForResult(QStringLiteral("MockExamWebView"), arguments);
      // Waits until the web view closes, so opening_ stays set the whole time the exam is open.
      co_await std::move(pushed);
      if (self && launcher && self->launcher_.get() == launcher.data()) {
        // The account is checked again before the refresh, since it may have changed while the
        // exam was open.
        auto checking = launcher->checkAccount();
        co_await std::move(checking);
      }
      // The exam may have been handed in or begun there: the list says so now.
      if (self && launcher && self->launcher_.get() == launcher.data()) launch(launcher->refresh(), QStringLiteral("机考列表加载"));
    }
  } catch (...) {
    // Kept until opening_ is cleared below, then thrown on; otherwise a failed opening would leave
    // the page locked.
    failure = std::current_exception();
  }
  // If the launcher was replaced, resolve() has already reset the flag, which may now belong to an
  // opening on the new one.
  if (self && launcher && self->launcher_.get() == launcher.data()) {
    self->opening_ = false;
    emit self->changed();
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace pellbrook
