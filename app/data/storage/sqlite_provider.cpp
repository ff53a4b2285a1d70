#include "data/storage/sqlite_provider.h"

#include <QFileInfo>

#include "core/errors/app_error.h"
#include "core/platform/startup_milestones.h"
#include "data/storage/database/database_index_manager.h"
#include "data/storage/database/database_preparation_stage.h"
#include "data/storage/database/question_database_bootstrap.h"
#include "data/storage/database/shared_operation.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/storage/provider_await.h"
#include "data/storage/question_bank/question_search_index.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// Registers the handle's disposal, or closes it at once when the provider
// went away while the database was being prepared.
void bindToProvider(const std::shared_ptr<state::Ref>& ref, const DatabaseHandle& db, bool logClose) {
  if (!ref->mounted()) {
    db->close();
    throw state::DisposedError("the database provider was disposed while opening");
  }
  ref->onDispose([db, logClose] {
    db->close();
    if (logClose) LogUtils::log(QStringLiteral("🔧 [SqliteProvider] 数据库已关闭"));
  });
}

// The search's title index is built beside the bank once the start page is
// up: a first start's own reads and writes go first. Searches scan until the
// index is there.
void startSearchIndexOnceStarted(state::Ref& ref, const QString& bankPath) {
  auto builder = std::make_shared<std::shared_ptr<QuestionSearchIndexBuilder>>();
  auto start = [builder, bankPath] { *builder = QuestionSearchIndexBuilder::start(bankPath); };
  auto& milestones = StartupMilestones::instance();
  QMetaObject::Connection waiting;
  if (milestones.startPageUsable()) {
    start();
  } else {
    waiting = QObject::connect(&milestones, &StartupMilestones::startPageBecameUsable, &milestones, start,
                               Qt::SingleShotConnection);
  }
  ref.onDispose([builder, waiting] {
    QObject::disconnect(waiting);
    if (*builder) (*builder)->stop();
  });
}

}  // namespace

QCoro::Task<DatabaseHandle> openQuestionDatabaseProvider(state::Ref& r) {
  auto ref = r.shared();
  LogUtils::log(QStringLiteral("🔧 [SqliteProvider] ========== 开始初始化数据库 =========="));
  try {
    auto preparingFile = QuestionDatabaseBootstrap::ensureMainDatabaseReady();
    QString path = co_await preparingFile;
    LogUtils::log(QStringLiteral("🔧 [SqliteProvider] 数据库路径: ") + path);
    const QFileInfo info(path);
    LogUtils::log(QStringLiteral("🔧 [SqliteProvider] 数据库文件存在: ") +
                  (info.exists() ? QStringLiteral("true") : QStringLiteral("false")));
    if (info.exists()) {
      LogUtils::log(QStringLiteral("🔧 [SqliteProvider] 数据库文件大小: %1 bytes").arg(info.size()));
      LogUtils::log(QStringLiteral("✅ [SqliteProvider] 数据库文件已存在"));
    }
    LogUtils::log(QStringLiteral("🔧 [SqliteProvider] 正在打开数据库..."));
    // The indexes are made in the opening's own step on the database's
    // thread: no round trip through the UI thread (busy drawing the first
    // frames of a first start) between the two.
    auto opening = QuestionDatabaseBootstrap::openRuntimeDatabase(path, [](SqliteConnection& c) {
      databasePreparationStage().set(DatabasePreparationStage::Indexing);
      DatabaseIndexManager::ensureIndexesBlocking(c);
    });
    DatabaseHandle db = co_await opening;
    LogUtils::log(QStringLiteral("✅ [SqliteProvider] 数据库打开成功"));
    databasePreparationStage().set(DatabasePreparationStage::Ready);
    bindToProvider(ref, db, true);
    startSearchIndexOnceStarted(*ref, db->path());
    LogUtils::log(QStringLiteral("🔧 [SqliteProvider] ========== 数据库初始化完成 =========="));
    co_return db;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("❌ [SqliteProvider] ========== 数据库初始化失败 =========="));
    LogUtils::log(QStringLiteral("❌ [SqliteProvider] 错误: ") + errorText(e));
    throw;
  }
}

QCoro::Task<DatabaseHandle> openUserDatabaseProvider(state::Ref& r) {
  auto ref = r.shared();
  auto opening = UserDatabaseBootstrap::openDatabase();
  DatabaseHandle db = co_await opening;
  bindToProvider(ref, db, false);
  co_return db;
}

namespace {
struct DatabaseServiceState {
  DatabaseHandle handle;
  SharedOperation<DatabaseHandle> opening;
};
// Never destroyed: the handle lives as long as the process.
DatabaseServiceState& serviceState() {
  static auto* state = new DatabaseServiceState();
  return *state;
}
}  // namespace

QCoro::Task<DatabaseHandle> DatabaseService::database() {
  auto& state = serviceState();
  if (DatabaseHandle kept = state.handle) co_return kept;
  auto joiningOpen = state.opening.join([]() -> QCoro::Task<DatabaseHandle> {
    DatabaseHandle opened = co_await QuestionDatabaseBootstrap::openMainDatabase();
    co_return opened;
  });
  DatabaseHandle db = co_await joiningOpen;
  if (!state.handle) state.handle = db;
  DatabaseHandle kept = state.handle;  // a local: g++ 12 moves from what co_return names
  co_return kept;
}

QCoro::Task<DatabaseHandle> userDatabaseOrNone(std::shared_ptr<state::Ref> ref, QString lost) {
  DatabaseHandle db;
  try {
    auto opening = watchFuture(ref, userSqliteProvider);
    db = co_await opening;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("⚠️ 用户数据库不可用，") + lost + QStringLiteral(": ") + errorText(e));
  }
  co_return db;
}

void DatabaseService::resetForTesting() {
  auto& state = serviceState();
  if (state.handle) state.handle->close();
  state.handle.reset();
}

}  // namespace pellbrook
