/*
 * Moves one launcher through its stages with coroutines: start opens the proxy, asks for the
 * capabilities and probes the page, then settles on Papers or Legacy. Loading and opening entries
 * work only in the Papers stage, which only start sets, so start must come first. Each of these
 * operations takes a new generation number and compares it after its awaits, so a late answer to
 * an older step changes nothing. A QPointer is tested before members are touched again, because
 * the launcher can be destroyed during an await. Bindings leave through guard, which ties their
 * requests to the launcher's account.
 */
#include "data/areas/hosted_exam/hosted_exam_launcher.h"

#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <exception>

#include "data/areas/hosted_exam/hosted_exam_protocol.h"
#include "data/areas/hosted_exam/hosted_exam_page_probe.h"

namespace pellbrook {
namespace {

using Self = QPointer<HostedExamLauncher>;
namespace kinds = hosted_exam_kinds;

// Lets loadPage turn away an unknown kind before it has changed any state.
bool isKind(const QString& kind) {
  return kind == kinds::kObjective || kind == kinds::kCase || kind == kinds::kEssay || kind == kinds::kHistory;
}

// The list operation, its keys in the order the server's logs expect them.
Json listOperation(const QString& kind, const QString& subjectId, const std::optional<QString>& cursor) {
  const bool history = kind == kinds::kHistory;
  Json operation = Json::object();
  // The second page of case papers, after an entry "p30", asks for type "papers", kind "case",
  // limit 30 and afterId "p30". The history has no kind, and its position goes under "cursor"
  // instead.
  operation["type"] = history ? "history" : "papers";
  operation["subjectId"] = subjectId.toStdString();
  if (!history) operation["kind"] = kind.toStdString();
  operation["limit"] = kHostedExamPageLimit;
  if (cursor) operation[history ? "cursor" : "afterId"] = cursor->toStdString();
  return operation;
}

// One checked page of either list; no nextCursor means that the list ends here.
struct ListPage {
  std::vector<HostedExamPaper> items;
  std::optional<QString> nextCursor;
};

// A page that could loop (a cursor that does not move, a cursor after
// nothing) or overflow is refused whole.
ListPage readListPage(const Json& answer, const QString& kind, const QString& subjectId,
                      const std::optional<QString>& sentCursor) {
  const bool history = kind == kinds::kHistory;
  const auto refuse = [] { return HostedExamFault(hosted_exam_reasons::kInvalidPaperResponse, 0); };
  if (!answer.is_object()) throw refuse();
  const Json& items = examField(answer, "items");
  // 30 entries pass and 31 are refused, since the request asked for no more than the limit.
  if (!items.is_array() || items.size() > std::size_t(kHostedExamPageLimit)) throw refuse();
  ListPage page;
  const Json& next = examField(answer, history ? "nextCursor" : "nextAfterId");
  if (!next.is_null()) {
    if (!next.is_string() || items.empty()) throw refuse();
    QString cursor;
    // The fault of examText is replaced, so a bad cursor is reported with the same reason as the
    // other defects of a page.
    try {
      cursor = examText(next, history ? kExamCursorMax : kExamTextMax);
    } catch (const HostedExamFault&) {
      throw refuse();
    }
    // Asking again with the cursor just sent would fetch the same page without end.
    if (sentCursor && cursor == *sentCursor) throw refuse();
    page.nextCursor = cursor;
  }
  for (const Json& item : items) {
    if (history) {
      const Json& entry = examObject(item);
      const Json& source = examField(entry, "source");
      // Entries from another source are skipped, not refused, so a history page may yield fewer
      // rows than it was sent, even none, and still carry a cursor. An entry that fails to parse
      // throws and costs the whole page.
      if (source.is_string() && source == "mock_exam_v2") page.items.push_back(HostedExamPaper::parseHistory(entry, subjectId));
    } else {
      page.items.push_back(HostedExamPaper::parse(item, subjectId, kind));
    }
  }
  return page;
}

// The listed entries followed by the new ones not listed yet.
std::vector<HostedExamPaper> merged(std::vector<HostedExamPaper> listed, const std::vector<HostedExamPaper>& fresh) {
  for (const HostedExamPaper& paper : fresh) {
    // The search covers rows added by this same loop, so repeats within a page are dropped too: a,
    // b followed by b, c, c gives a, b, c. For a known id the row already listed stays.
    const bool known =
        std::any_of(listed.begin(), listed.end(), [&](const HostedExamPaper& p) { return p.id == paper.id; });
    if (!known) listed.push_back(paper);
  }
  return listed;
}

// A value that is no string counts as unequal; the type is tested first because get would throw on
// it.
bool textEquals(const Json& object, const char* key, const QString& expected) {
  const Json& value = examField(object, key);
  return value.is_string() && toQString(value.get<std::string>()) == expected;
}

}  // namespace

HostedExamLauncher::HostedExamLauncher(Options options, QObject* parent) : QObject(parent), options_(std::move(options)) {}

// Raises the generation and cancels the running request. Coroutines still suspended find their
// QPointer empty and return without touching members.
HostedExamLauncher::~HostedExamLauncher() { dispose(); }

int HostedExamLauncher::nextStep() { return ++generation_; }

// Called when a step begins: what the previous step still had under way is cancelled before the
// new step gets its own cancellation.
HostedExamCancellation HostedExamLauncher::renewCancellation() {
  if (cancellation_) cancellation_->cancel();
  cancellation_ = HostedExamCancellation();
  return *cancellation_;
}

// Compares the signed-in user with the launcher's user, then the proxy's user, lets the proxy
// assert the account, and compares the signed-in user once more. An exception counts as no, and so
// does a missing proxy, so this is of use only after start has set api_.
QCoro::Task<bool> HostedExamLauncher::accountHolds() {
  Self self(this);
  try {
    if (options_.currentUserId() != options_.userId) co_return false;
    // The local copy keeps the proxy alive through the await, even if the launcher goes meanwhile.
    const std::shared_ptr<HostedExamApi> api = api_;
    if (!api || api->userId() != options_.userId) co_return false;
    auto asserting = api->assertAccount();
    const bool asserted = co_await std::move(asserting);
    if (!asserted || !self) co_return false;
    // The user may have signed out or switched while the assertion was under way.
    co_return self->options_.currentUserId() == self->options_.userId;
  } catch (...) {
    co_return false;
  }
}

// Whether `step` may go on: the account still holds and no later step took
// over. A changed account closes the launcher, unless a later step owns it.
// After false the caller leaves the launcher alone: it may be gone.
QCoro::Task<bool> HostedExamLauncher::stepHolds(int step) {
  Self self(this);
  auto checking = accountHolds();
  const bool holds = co_await std::move(checking);
  if (!self) co_return false;
  if (!holds) {
    if (current(step)) close();
    co_return false;
  }
  // The account can hold while a later step has taken over; the caller must stop then as well.
  co_return current(step);
}

QCoro::Task<> HostedExamLauncher::afterFailedStep(int step, std::function<void()> whenAccountHolds) {
  Self self(this);
  auto checking = accountHolds();
  const bool holds = co_await std::move(checking);
  if (!self || !current(step)) co_return;
  if (holds) {
    // Runs with the launcher alive and the step still current, which is why callers may pass
    // lambdas that capture this.
    whenAccountHolds();
  } else {
    close();
  }
}

// Sets the whole state before changed goes out, so listeners never see a half-closed launcher. The
// generation stays as it is: a caller outside the running step, such as checkAccount, has to raise
// it first.
void HostedExamLauncher::close() {
  state_.stage = HostedExamLaunchStage::Closed;
  state_.error = kAccountChanged;
  state_.items.clear();
  state_.nextCursor.reset();
  state_.loading = false;
  state_.busy = false;
  if (cancellation_) cancellation_->cancel();
  emit changed();
}

void HostedExamLauncher::setLegacy() {
  state_.stage = HostedExamLaunchStage::Legacy;
  state_.loading = false;
  state_.busy = false;
  emit changed();
}

QCoro::Task<> HostedExamLauncher::start() {
  if (!alive_ || started_) co_return;
  // Set before the first await, so a second call returns even while the first is suspended.
  started_ = true;
  const int step = nextStep();
  const HostedExamCancellation cancellation = renewCancellation();
  Self self(this);
  // Needs no proxy, so a changed user is caught before one is opened.
  if (options_.currentUserId() != options_.userId) {
    close();
    co_return;
  }

  std::shared_ptr<HostedExamApi> api;
  bool apiFailed = false;
  try {
    auto creating = options_.createApi();
    api = co_await std::move(creating);
  } catch (...) {
    apiFailed = true;
  }
  // The order matters: current reads members, so self has to be tested first.
  if (!self || !self->current(step)) co_return;
  if (apiFailed || !api) {
    // A proxy that cannot open (no API address, say) is no change of account.
    if (options_.currentUserId() == options_.userId) {
      setLegacy();
    } else {
      close();
    }
    co_return;
  }
  // Must precede the first stepHolds, because accountHolds says no without a proxy and the
  // launcher would close.
  api_ = api;

  bool failed = false;
  try {
    auto checking = stepHolds(step);
    const bool holds = co_await std::move(checking);
    if (!holds) co_return;

    auto asking = api->request(hostedExamRequest(Json{{"type", "capabilities"}}), cancellation);
    const Json answer = co_await std::move(asking);
    if (!self || !current(step)) co_return;
    if (!answer.is_object()) throw HostedExamFault(hosted_exam_reasons::kInvalidResponse, 0);
    const Json& protocol = examField(answer, "protocol");
    const Json& enabled = examField(answer, "newExamsEnabled");
    // The number 2 or 2.0 passes, the text "2" does not. newExamsEnabled only has to be a boolean
    // here: false still offers the hosted exam, but with the history alone.
    bool offered = protocol.is_number() && protocol.get<double>() == 2.0 && enabled.is_boolean();
    if (offered) {
      auto probing = options_.probe(options_.entryUrl, cancellation);
      offered = co_await std::move(probing);
      if (!self || !current(step)) co_return;
    }

    // The request and the probe took time, so the account is checked again before their result
    // decides the stage.
    auto rechecking = stepHolds(step);
    const bool stillHolds = co_await std::move(rechecking);
    if (!stillHolds) co_return;
    if (!offered) {
      setLegacy();
      co_return;
    }
    state_.stage = HostedExamLaunchStage::Papers;
    state_.newExamsEnabled = enabled.get<bool>();
    emit changed();
    // loadPage takes a step of its own, so this step is no longer current from here on and the
    // code after the handler leaves the state to the load.
    auto loading = load(false, state_.newExamsEnabled ? kinds::kObjective : kinds::kHistory);
    co_await std::move(loading);
    co_return;
  } catch (...) {
    // C++ allows no co_await inside a handler, so the flag carries the failure out to where the
    // account can be checked.
    failed = true;
  }
  if (!failed || !self || !current(step)) co_return;
  // The check fails softly: only a changed account closes.
  auto settling = afterFailedStep(step, [this] { setLegacy(); });
  co_await std::move(settling);
}

QCoro::Task<> HostedExamLauncher::load(bool more, std::optional<QString> selectKind) {
  return loadPage(more, std::move(selectKind), /*keepRows=*/false);
}

// Without a kind given, loadPage keeps the one in state_.kind.
QCoro::Task<> HostedExamLauncher::refresh() { return loadPage(false, std::nullopt, /*keepRows=*/true); }

QCoro::Task<> HostedExamLauncher::loadPage(bool more, std::optional<QString> selectKind, bool keepRows) {
  // The guards up to the cursor return before anything is written, so a refused call leaves the
  // list, its kind and a running load alone.
  if (!alive_ || state_.stage != HostedExamLaunchStage::Papers || state_.busy) co_return;
  if (selectKind && !isKind(*selectKind)) co_return;
  // A next page is not asked for while a load runs, so repeated calls cannot fetch the same page
  // twice. A first page may interrupt a running load.
  if (more && (state_.loading || !state_.nextCursor)) co_return;
  const QString kind = selectKind.value_or(state_.kind);
  if (!state_.newExamsEnabled && kind != kinds::kHistory) co_return;
  const std::optional<QString> cursor = more ? state_.nextCursor : std::nullopt;
  state_.kind = kind;

  // From here an earlier load is cancelled and its step outdated; this load now owns the loading
  // flag.
  const HostedExamCancellation cancellation = renewCancellation();
  const int step = nextStep();
  // A newly selected list starts empty. For a next page or a refresh the old rows and cursor stay,
  // and they survive a failure.
  if (!more && !keepRows) {
    state_.items.clear();
    state_.nextCursor.reset();
  }
  state_.loading = true;
  state_.error.reset();
  emit changed();

  Self self(this);
  bool failed = false;
  try {
    auto checking = stepHolds(step);
    const bool holds = co_await std::move(checking);
    if (!holds) co_return;

    auto asking = api_->request(hostedExamRequest(listOperation(kind, options_.subjectId, cursor)), cancellation);
    const Json answer = co_await std::move(asking);
    if (!self || !current(step)) co_return;
    ListPage page = readListPage(answer, kind, options_.subjectId, cursor);
    // A next page is added to the rows shown, while a first page or a refresh starts from nothing
    // and so replaces them. The result stays local until the account has been checked again.
    std::vector<HostedExamPaper> items = merged(more ? state_.items : std::vector<HostedExamPaper>(), page.items);

    auto rechecking = stepHolds(step);
    const bool stillHolds = co_await std::move(rechecking);
    if (!stillHolds) co_return;
    // The whole list is sorted, not just the new page, so a later page can place rows above those
    // already shown.
    state_.items = sortHostedExamPapers(std::move(items));
    state_.nextCursor = page.nextCursor;
    state_.loading = false;
    emit changed();
    co_return;
  } catch (...) {
    failed = true;
  }
  if (!failed || !self || !current(step)) co_return;
  // The kind is captured by value, so the error names the list that this step asked for.
  auto settling = afterFailedStep(step, [this, kind] {
    // The list keeps what it had.
    state_.error = kind == kinds::kHistory ? kHistoryFailed : kPapersFailed;
    state_.loading = false;
    emit changed();
  });
  co_await std::move(settling);
}

// The id is taken by value because it is still needed after the awaits, when a caller's string
// could be gone.
QCoro::Task<std::optional<HostedExamBinding>> HostedExamLauncher::choose(QString entryId) {
  if (!alive_ || state_.stage != HostedExamLaunchStage::Papers || state_.busy) co_return std::nullopt;
  const QString kind = state_.kind;
  if (!state_.newExamsEnabled && kind != kinds::kHistory) co_return std::nullopt;
  const bool listed = std::any_of(state_.items.begin(), state_.items.end(),
                                  [&](const HostedExamPaper& p) { return p.id == entryId; });
  if (!listed) co_return std::nullopt;

  // While busy is set, loading and the other ways of opening are turned away, so one entry is
  // opened at a time.
  state_.busy = true;
  const HostedExamCancellation cancellation = renewCancellation();
  const int step = nextStep();
  // The load cancelled above is no longer current and will not clear its own flag.
  state_.loading = false;
  emit changed();

  Self self(this);
  bool failed = false;
  try {
    auto checking = stepHolds(step);
    const bool holds = co_await std::move(checking);
    if (!holds) co_return std::nullopt;

    HostedExamBindOptions opening;
    // A history row carries the id of a session, not of a paper, so the session is read first to
    // learn its paper. For the other kinds the row's id is the paper id and no request is needed.
    if (kind == kinds::kHistory) {
      auto reading =
          api_->request(hostedExamRequest(Json{{"type", "read"}, {"id", entryId.toStdString()}}), cancellation);
      const Json answer = co_await std::move(reading);
      if (!self || !current(step)) co_return std::nullopt;
      const Json& paper = examField(answer, "paper");
      // The answer must name the session asked for and a paper of this subject, or an exam other
      // than the chosen one could open.
      if (!answer.is_object() || !textEquals(answer, "id", entryId) || !paper.is_object() ||
          !textEquals(paper, "subjectId", options_.subjectId)) {
        throw HostedExamFault(hosted_exam_reasons::kInvalidHistoryResponse, 0);
      }
      opening.paperId = examText(examField(paper, "id"));
      opening.sessionId = entryId;
      auto rechecking = stepHolds(step);
      const bool stillHolds = co_await std::move(rechecking);
      if (!stillHolds) co_return std::nullopt;
    } else {
      opening.paperId = entryId;
    }
    HostedExamBinding binding =
        guard(api_->bind(options_.displayName, options_.subjectId, options_.subjectName, std::move(opening)));
    state_.busy = false;
    emit changed();
    co_return binding;
  } catch (...) {
    failed = true;
  }
  if (failed && self && current(step)) {
    // The list and its stage stay, so the user can choose again.
    state_.error = kOpenFailed;
    state_.busy = false;
    emit changed();
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<HostedExamBinding>> HostedExamLauncher::chooseLearning() {
  if (!alive_ || state_.stage != HostedExamLaunchStage::Papers || state_.busy) co_return std::nullopt;
  state_.busy = true;
  // The new cancellation is not used, as nothing is requested here; the call is there to stop a
  // running load.
  renewCancellation();
  const int step = nextStep();
  state_.loading = false;
  emit changed();

  Self self(this);
  auto checking = accountHolds();
  const bool holds = co_await std::move(checking);
  if (!self || !current(step)) co_return std::nullopt;
  if (!holds) {
    close();
    co_return std::nullopt;
  }
  std::optional<HostedExamBinding> binding;
  try {
    binding = guard(api_->bind(options_.displayName, options_.subjectId, options_.subjectName,
                               HostedExamBindOptions{.learning = true, .paperId = std::nullopt, .sessionId = std::nullopt}));
  } catch (...) {
    // Busy is cleared before the exception goes on to the caller; otherwise the launcher would
    // refuse further loads and openings.
    state_.busy = false;
    emit changed();
    throw;
  }
  state_.busy = false;
  emit changed();
  co_return binding;
}

QCoro::Task<> HostedExamLauncher::openLegacy() {
  if (!alive_ || state_.stage != HostedExamLaunchStage::Papers || state_.busy) co_return;
  state_.busy = true;
  renewCancellation();
  const int step = nextStep();
  emit changed();

  Self self(this);
  auto checking = accountHolds();
  const bool holds = co_await std::move(checking);
  if (!self || !alive_) co_return;
  if (!holds) {
    close();
  } else if (current(step)) {
    setLegacy();
  }
}

// Takes no step unless the account has changed, so a check that passes does not disturb a running
// load.
QCoro::Task<> HostedExamLauncher::checkAccount() {
  if (!alive_ || state_.stage == HostedExamLaunchStage::Closed) co_return;
  // Before the proxy exists accountHolds would say no and close a launcher that is still starting,
  // so the user ids alone decide here.
  if (!api_ && options_.currentUserId() == options_.userId) co_return;
  Self self(this);
  auto checking = accountHolds();
  const bool holds = co_await std::move(checking);
  if (!self || !alive_ || holds || state_.stage == HostedExamLaunchStage::Closed) co_return;
  // Outdates the running steps before closing, so none of them can write over the closed state.
  nextStep();
  close();
}

// Emits nothing, and a second call returns at once, so the destructor may follow an explicit call.
void HostedExamLauncher::dispose() {
  if (!alive_) return;
  alive_ = false;
  nextStep();
  if (cancellation_) cancellation_->cancel();
}

// Static and given a QPointer because a binding can outlive the launcher; once the launcher is
// destroyed the answer is no.
QCoro::Task<bool> HostedExamLauncher::guardedAccount(QPointer<HostedExamLauncher> launcher) {
  if (!launcher) co_return false;
  auto checking = launcher->accountHolds();
  co_return co_await std::move(checking);
}

// Takes its arguments by value so that they live in the coroutine itself, whatever becomes of the
// binding during the request.
QCoro::Task<Json> HostedExamLauncher::guardedRequest(
    QPointer<HostedExamLauncher> launcher,
    std::function<QCoro::Task<Json>(HostedExamRequest, HostedExamCancellation)> inner, HostedExamRequest request,
    HostedExamCancellation cancellation) {
  auto before = guardedAccount(launcher);
  const bool heldBefore = co_await std::move(before);
  if (!heldBefore) throw HostedExamFault(hosted_exam_reasons::kAccountClosed, 401);
  auto asking = inner(std::move(request), std::move(cancellation));
  Json answer = co_await std::move(asking);
  // An answer that arrives after the account changed is thrown away and the page gets the 401
  // fault instead.
  auto after = guardedAccount(launcher);
  const bool heldAfter = co_await std::move(after);
  if (!heldAfter) throw HostedExamFault(hosted_exam_reasons::kAccountClosed, 401);
  co_return answer;
}

// Keeps the context, takes the URL from the options, wraps the request function and puts the
// launcher's account check in place of the binding's own.
HostedExamBinding HostedExamLauncher::guard(HostedExamBinding binding) {
  const QPointer<HostedExamLauncher> launcher(this);
  HostedExamBinding guarded{options_.entryUrl, binding.context, nullptr, nullptr};
  guarded.checkAccount = [launcher] { return guardedAccount(launcher); };
  guarded.request = [launcher, inner = std::move(binding.request)](HostedExamRequest request,
                                                                   HostedExamCancellation cancellation) {
    return guardedRequest(launcher, inner, std::move(request), std::move(cancellation));
  };
  return guarded;
}

// Reading the provider only yields the factory; the proxy is created when start calls it.
const state::Provider<HostedExamApiFactory> hostedExamRouteApiProvider(
    [](state::Ref&) { return HostedExamApiFactory([] { return createCurrentHostedExamApi(); }); },
    QStringLiteral("hostedExamRouteApiProvider"));

const state::Provider<HostedExamPageProbe> hostedExamRouteProbeProvider(
    [](state::Ref&) {
      return HostedExamPageProbe([](QString url, HostedExamCancellation cancellation) {
        return hostedExamPageAvailable(std::move(url), std::move(cancellation), {}, hostedExamProbeCas());
      });
    },
    QStringLiteral("hostedExamRouteProbeProvider"));

const state::Provider<QString> hostedExamRouteEntryProvider([](state::Ref&) { return hostedExamEntryUrl(); },
                                                          QStringLiteral("hostedExamRouteEntryProvider"));

// Decided when the app is compiled; other platforms, macOS among them, get false.
bool supportsHostedExam() {
#if defined(Q_OS_WIN) || defined(Q_OS_LINUX) || defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
  return true;
#else
  return false;
#endif
}

std::optional<int> hostedExamPaperPeriod(const QString& title) {
  // Matches anywhere in the title and is compiled once. 2023年下半年 gives 2023 × 100 + 12 = 202312,
  // and 2024年 5月 gives 202405.
  static const QRegularExpression period(QStringLiteral(R"((20\d{2})年\s*(上半年|下半年|(\d{1,2})月))"),
                                         QRegularExpression::UseUnicodePropertiesOption);
  const QRegularExpressionMatch match = period.match(title);
  if (!match.hasMatch()) return std::nullopt;
  const int year = match.captured(1).toInt();
  const QString part = match.captured(2);
  int month = 0;
  if (part == QStringLiteral("上半年")) {
    month = 6;
  } else if (part == QStringLiteral("下半年")) {
    month = 12;
  } else {
    // The third group is filled only when the title names a month by number.
    month = match.captured(3).toInt();
  }
  return year * 100 + month;
}

std::vector<HostedExamPaper> sortHostedExamPapers(std::vector<HostedExamPaper> papers) {
  std::vector<std::pair<std::optional<int>, HostedExamPaper>> keyed;
  keyed.reserve(papers.size());
  // Each title is parsed once here rather than in every comparison. It is still intact when read,
  // since the paper is moved only inside emplace_back, after the arguments are evaluated.
  for (HostedExamPaper& paper : papers) keyed.emplace_back(hostedExamPaperPeriod(paper.title), std::move(paper));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.first && b.first) return *a.first > *b.first;
    // Two titles without a period compare as equal, which a strict ordering needs and which lets
    // the stable sort keep their order. Periods 202312, none, 202406 become 202406, 202312, none.
    return a.first.has_value() && !b.first.has_value();
  });
  std::vector<HostedExamPaper> sorted;
  sorted.reserve(keyed.size());
  for (auto& entry : keyed) sorted.push_back(std::move(entry.second));
  return sorted;
}

}  // namespace pellbrook
