#include "ui/widgets/gates/data_initialization_gate_model.h"

#include <QFileInfo>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/platform/startup_milestones.h"
#include "data/storage/sqlite_provider.h"
#include "data/storage/subject_providers.h"
#include "data/storage/database/database_preparation_stage.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "utils/friendly_error.h"

namespace pellbrook {
namespace {

// What the gate waits for: the question bank, the user database and the
// subject restored from it. A failure to open the user database has its own
// message (the restore itself only reports that no subject came back).
template <typename Visit>
void forEachAwaited(Visit&& visit) {
  visit(sqliteProvider);
  visit(userSqliteProvider);
  visit(initialSubjectProvider);
}

// What was kept and what is lost takes a while to read.
constexpr int kSetAsideMessageMs = 8000;

}  // namespace

DataInitializationGateModel::DataInitializationGateModel(QObject* parent) : PageModel(parent) { prepareCoverDelay(); }

DataInitializationGateModel::DataInitializationGateModel(std::shared_ptr<state::Container> container,
                                                         AppRouter* router, QObject* parent)
    : PageModel(std::move(container), router, parent) {
  prepareCoverDelay();
  componentComplete();
}

void DataInitializationGateModel::prepareCoverDelay() {
  coverDelay_.setSingleShot(true);
  coverDelay_.setInterval(kCoverDelay);
  connect(&coverDelay_, &QTimer::timeout, this, [this] {
    coverRevealed_ = true;
    emit changed();
  });
}

DataInitializationGateModel::~DataInitializationGateModel() {
  if (router()) router()->releaseBack(this);
}

void DataInitializationGateModel::routerReplaced(AppRouter* previous) {
  if (previous) previous->releaseBack(this);
  holdBackWhileCovered();
}

void DataInitializationGateModel::holdBackWhileCovered() {
  if (!router()) return;
  if (ready()) {
    router()->releaseBack(this);
  } else {
    router()->holdBack(this);
  }
}

void DataInitializationGateModel::watch() {
  if (!hasContainer()) return;
  connect(&databasePreparationStage(), &DatabasePreparationProgress::stageChanged, this,
          &DataInitializationGateModel::changed, Qt::UniqueConnection);
  stopListening();
  // Listening reads them, which starts the preparation and the restore.
  forEachAwaited([this](const auto& provider) { listen(provider, [this](const auto&) { update(); }); });
  update();
}

void DataInitializationGateModel::startPreparation(state::Container& container) {
  forEachAwaited([&container](const auto& provider) { container.read(provider); });
}

void DataInitializationGateModel::update() {
  if (!hasContainer()) return;
  const auto database = container()->read(sqliteProvider);
  const auto subject = container()->read(initialSubjectProvider);
  const auto userDatabase = container()->read(userSqliteProvider);
  const bool noSubject = database.hasData() && subject.hasData() && !subject.valueOrNull()->has_value();
  const bool ready =
      database.hasData() && subject.hasData() && subject.valueOrNull()->has_value() && !userDatabase.hasError();
  userDatabaseFailed_ = userDatabase.hasError();
  userDataDamaged_ = userDatabaseFailed_ && UserDatabaseBootstrap::isDamage(userDatabase.error());
  const bool failed = database.hasError() || subject.hasError() || noSubject || userDatabaseFailed_;
  if (ready) StartupMilestones::instance().noteDataGateOpen();
  // A full disk names its folder; any other failure keeps the card's own words.
  failureDetail_.clear();
  for (const std::exception_ptr& error : {database.error(), subject.error(), userDatabase.error()}) {
    try {
      if (error) std::rethrow_exception(error);
    } catch (const DiskFullError& e) {
      failureDetail_ = e.message();
    } catch (...) {
    }
  }
  if (ready) {
    setPageStatus(PageStatus::Ready);
    coverRevealed_ = false;
    coverDelay_.stop();
  } else if (failed) {
    showError(failureText());
    coverRevealed_ = true;
  } else {
    showLoading();
    if (!coverRevealed_ && !coverDelay_.isActive()) coverDelay_.start();
  }
  holdBackWhileCovered();
  emit changed();
}

QString DataInitializationGateModel::stageText() const {
  switch (databasePreparationStage().stage()) {
    case DatabasePreparationStage::Preparing: return QStringLiteral("正在准备本地题库");
    case DatabasePreparationStage::Validating: return QStringLiteral("正在检查题库完整性");
    case DatabasePreparationStage::Indexing: return QStringLiteral("正在整理题目索引");
    case DatabasePreparationStage::Ready: break;
  }
  return QStringLiteral("正在读取科目信息");
}

int DataInitializationGateModel::finishedSteps() const {
  return databasePreparationStage().stage() == DatabasePreparationStage::Preparing ? 0 : 1;
}

QString DataInitializationGateModel::failureTitle() const {
  return userDataDamaged_ ? QStringLiteral("学习记录文件无法读取") : QStringLiteral("题库初始化失败");
}

QString DataInitializationGateModel::failureText() const {
  if (userDataDamaged_) {
    return QStringLiteral("用户数据库文件 user_data.db 已损坏，无法读取。可以重试，或把它改名保存在原文件夹中并新建一个空的"
                          "用户数据库（其中尚未上传的答题记录将无法发送）。");
  }
  if (!failureDetail_.isEmpty()) return failureDetail_;
  return QStringLiteral("请重试，已有学习记录会保留");
}

QString DataInitializationGateModel::retryText() const {
  return userDataDamaged_ ? QStringLiteral("重试") : QStringLiteral("重新初始化");
}

void DataInitializationGateModel::setAsideUserData() {
  if (!hasContainer() || !userDataDamaged_ || busy_) return;
  launch(setAside(), QStringLiteral("用户数据库另存"));
}

QCoro::Task<> DataInitializationGateModel::setAside() {
  auto alive = guardOf(this);
  busy_ = true;
  emit changed();
  // The file failed to open, so nothing holds it. It is opened again only
  // once it has been moved: invalidated before, it would be reopened by the
  // providers that read it while the move runs, fail on the damaged file,
  // and that failure would outlast the retry below.
  QString message;
  bool failure = false;
  try {
    auto moving = UserDatabaseBootstrap::setAsideDamagedDatabase();
    const UserDatabaseBootstrap::SetAside result = co_await moving;
    const QString kept = QFileInfo(result.asidePath).fileName();
    message = QStringLiteral("已将损坏的学习记录文件另存为 %1，并新建了学习记录文件").arg(kept);
    if (!result.waitingAnswers) {
      message += QStringLiteral("；其中尚未上传的答题记录（如有）未能发送");
    } else if (*result.waitingAnswers > 0) {
      message += QStringLiteral("；其中 %1 条答题记录尚未上传，未能发送").arg(*result.waitingAnswers);
    }
  } catch (const std::exception& e) {
    message = friendlyErrorMessage(e, QStringLiteral("学习记录文件另存失败，请重试"));
    failure = true;
  }
  if (!alive) co_return;
  busy_ = false;
  showMessage(message, failure ? MessageKind::Failure : MessageKind::Info, kSetAsideMessageMs);
  reopen(/*userDatabaseToo=*/true);
}

// A user database that failed to open is opened afresh too; not while it is
// being set aside (that reopens it once it has been moved).
void DataInitializationGateModel::reload() {
  if (busy_) return;
  reopen(userDatabaseFailed_);
}

void DataInitializationGateModel::reopen(bool userDatabaseToo) {
  if (!hasContainer()) return;
  container()->invalidate(sqliteProvider);
  if (userDatabaseToo) container()->invalidate(userSqliteProvider);
  container()->invalidate(initialSubjectProvider);
  update();
}

}  // namespace pellbrook
