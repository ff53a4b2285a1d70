// Damaged or unwritable local files at start-up: each ends in a message that
// names the file or folder and offers a way forward, and a later start works.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include "data/storage/data_service_providers.h"
#include "data/storage/preferences_provider.h"
#include "data/storage/sqlite_provider.h"
#include "data/storage/subject_providers.h"
#include "data/storage/database/database_files.h"
#include "data/areas/attempts/answer_outbox.h"
#include "data/sqlite/sqlite_database.h"
#include "support/data_folder_fixture.h"
#include "support/temp_data_folder.h"
#include "support/wait.h"
#include "ui/widgets/gates/data_initialization_gate_model.h"
#include "utils/friendly_error.h"

namespace pellbrook {
namespace {

std::shared_ptr<state::Container> newStart(const test::TempDataFolder& folder) {
  return std::make_shared<state::Container>(
      std::vector<state::Override>{state::overrideWithValue(sharedPreferencesProvider, folder.openPreferences())});
}

// A start that gets through the gate, then what the user keeps.
void startToTheShell(const test::TempDataFolder& folder) {
  auto container = newStart(folder);
  DataInitializationGateModel gate(container);
  EXPECT_TRUE(test::waitUntil([&] { return gate.ready() || gate.failed(); }));
  EXPECT_TRUE(gate.ready()) << gate.failureText().toStdString();
  container->dispose();
}

// A user database with a few hundred pages: settings, drafts, and two answers
// and a practice record still waiting for the server.
void fillUserDatabase(const test::TempDataFolder& folder) {
  auto container = newStart(folder);
  auto db = test::waitFor(state::awaitFuture(*container, userSqliteProvider));
  test::waitFor(db->run([](SqliteConnection& c) {
    c.transaction([&] {
      for (int i = 0; i < 300; ++i) {
        c.execute(QStringLiteral("INSERT INTO note (id, questionid, content, createTime, updateTime) VALUES (?, ?, ?, 1, 1)"),
                  {QStringLiteral("n%1").arg(i), QStringLiteral("q%1").arg(i), QString(2000, QLatin1Char('x'))});
      }
    });
  }));
  const AnswerOutbox::Sender unused = [](AnswerOutbox::Kind, Json) -> QCoro::Task<ApiResponse> {
    throw std::runtime_error("offline");
    co_return ApiResponse{};
  };
  auto outbox = test::waitFor(AnswerOutbox::open(db, unused));
  test::waitFor(outbox->enqueue(AnswerOutbox::Kind::ExamRecord, QStringLiteral("e1"), QStringLiteral("e1"), Json{{"examId", "e1"}}));
  test::waitFor(outbox->enqueue(AnswerOutbox::Kind::Answer, QStringLiteral("e1"), QStringLiteral("a1"), Json{{"id", "a1"}}));
  test::waitFor(outbox->enqueue(AnswerOutbox::Kind::Answer, QStringLiteral("e1"), QStringLiteral("a2"), Json{{"id", "a2"}}));
  outbox.reset();
  db.reset();
  container->dispose();
}

struct Damage {
  const char* name;
  std::function<void(QByteArray&)> apply;
  bool countsReadable;  // the waiting answers can still be counted
};

class DamagedUserDatabaseTest : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedUserDatabaseTest, GetsItsOwnMessageAndCanBeSetAsideForAFreshOne) {
  test::TempDataFolder folder;
  startToTheShell(folder);
  fillUserDatabase(folder);
  const QString path = QDir(folder.dataFolder()).filePath(QStringLiteral("user_data.db"));
  QByteArray bytes = test::readFile(path);
  ASSERT_GT(bytes.size(), 100 * 4096);
  GetParam().apply(bytes);
  test::writeFile(path, bytes);

  auto container = newStart(folder);
  DataInitializationGateModel gate(container);
  ASSERT_TRUE(test::waitUntil([&] { return gate.failed(); }));
  EXPECT_FALSE(gate.ready());
  EXPECT_EQ(gate.failureTitle(), QStringLiteral("学习记录文件无法读取"));
  EXPECT_TRUE(gate.failureText().contains(QStringLiteral("user_data.db")));
  // Its own actions: a retry, and setting the file aside; not the question
  // bank's "重新初始化".
  EXPECT_EQ(gate.retryText(), QStringLiteral("重试"));
  EXPECT_TRUE(gate.canSetAside());

  gate.retry();
  ASSERT_TRUE(test::waitUntil([&] { return gate.failed(); }));
  EXPECT_TRUE(gate.canSetAside());

  QSignalSpy messages(&gate, &PageModel::message);
  gate.setAsideUserData();
  ASSERT_TRUE(test::waitUntil([&] { return gate.ready(); }));
  ASSERT_EQ(messages.size(), 1);
  const QString message = messages.front().front().toString();
  EXPECT_EQ(messages.front().at(1).value<PageModel::MessageKind>(), PageModel::MessageKind::Info)
      << "told as news, not as a failure";
  const QStringList aside = QDir(folder.dataFolder()).entryList({QStringLiteral("user_data.db.damaged-*")});
  ASSERT_EQ(aside.size(), 1);
  EXPECT_TRUE(message.contains(aside.first())) << message.toStdString();
  EXPECT_TRUE(message.contains(GetParam().countsReadable ? QStringLiteral("2 条答题记录尚未上传，未能发送")
                                                          : QStringLiteral("尚未上传的答题记录（如有）未能发送")))
      << message.toStdString();
  // Kept as it was, never deleted.
  EXPECT_EQ(test::readFile(QDir(folder.dataFolder()).filePath(aside.first())), bytes);
  container->dispose();

  startToTheShell(folder);
  startToTheShell(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedUserDatabaseTest,
    ::testing::Values(Damage{"truncated", [](QByteArray& b) { b.truncate(b.size() / 2); }, false},
                      Damage{"zeroedHeader", [](QByteArray& b) { b.replace(0, 100, QByteArray(100, '\0')); }, false},
                      Damage{"damagedPages",
                             [](QByteArray& b) {
                               // Noise over two pages in the middle of the drafts.
                               const qsizetype start = (b.size() / 4096 / 2) * 4096;
                               for (qsizetype i = 0; i < 2 * 4096; ++i) b[start + i] = char((i * 37 + 11) & 0xff);
                             },
                             true}),
    [](const auto& info) { return std::string(info.param.name); });

// Damage inside the question bank that the open-time probe cannot see: the
// read that finds it says the bank is damaged and that the next start repairs
// it; the next start sets the file aside and seeds the bank again.
TEST(DamagedQuestionBankTest, ADamagedPageFoundInUseIsRepairedAtTheNextStart) {
  test::TempDataFolder folder;
  startToTheShell(folder);
  const QString path = QDir(folder.dataFolder()).filePath(QStringLiteral("question.db"));
  qint64 leaf = 0;
  int pageSize = 0;
  {
    SqliteConnection c(path, SqliteConnection::Mode::ReadOnly);
    pageSize = int(std::get<qint64>(c.query(QStringLiteral("PRAGMA page_size")).front().value(0)));
    const SqlRows leaves = c.query(QStringLiteral(
        "SELECT pageno FROM dbstat WHERE name = 'Question' AND pagetype = 'leaf' ORDER BY pageno"));
    ASSERT_GT(leaves.size(), 2u);
    leaf = std::get<qint64>(leaves[leaves.size() / 2].value(0));
  }
  QByteArray bytes = test::readFile(path);
  const qsizetype start = (leaf - 1) * pageSize;
  for (qsizetype i = 0; i < pageSize; ++i) bytes[start + i] = char((i * 53 + 7) & 0xff);
  test::writeFile(path, bytes);

  auto container = newStart(folder);
  DataInitializationGateModel gate(container);
  ASSERT_TRUE(test::waitUntil([&] { return gate.ready() || gate.failed(); }));
  ASSERT_TRUE(gate.ready()) << "the probe reads only the table roots";
  auto db = test::waitFor(state::awaitFuture(*container, sqliteProvider));
  try {
    test::waitFor(db->run([](SqliteConnection& c) { return c.query(QStringLiteral("SELECT title FROM Question")); }));
    FAIL() << "the damaged page was read";
  } catch (const DamagedFileError& e) {
    EXPECT_EQ(friendlyErrorMessage(e), QStringLiteral("题库文件已损坏，重启应用后将自动重新准备题库"));
    EXPECT_EQ(e.path(), path);
  }
  EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral(".repair")));
  db.reset();
  container->dispose();

  startToTheShell(folder);
  EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".repair")));
  EXPECT_EQ(QDir(folder.dataFolder()).entryList({QStringLiteral("question.db.damaged-*")}).size(), 1);
  SqliteConnection c(path, SqliteConnection::Mode::ReadOnly);
  EXPECT_GT(c.query(QStringLiteral("SELECT title FROM Question")).size(), 100u);
}

// A real full disk: a small tmpfs over the data folder (mounting needs root;
// elsewhere the write failures are covered by the injected ones).
class SmallDisk {
 public:
  explicit SmallDisk(const QString& folder) : folder_(folder.toUtf8()) {
    QDir().mkpath(folder);
    mounted_ = ::geteuid() == 0 && ::mount("tmpfs", folder_.constData(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.constData(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  bool grow() { return ::mount("tmpfs", folder_.constData(), "tmpfs", MS_REMOUNT, "size=8m") == 0; }

 private:
  QByteArray folder_;
  bool mounted_ = false;
};

TEST(FullDiskTest, TheMessageNamesTheFolderAndTheRetryWorksOnceThereIsRoom) {
  test::TempDataFolder folder;
  SmallDisk disk(folder.dataFolder());
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
  auto container = newStart(folder);
  DataInitializationGateModel gate(container);
  // The first start settled: which of its writes fails first varies, and the
  // retry below must not join a preparation still failing.
  const auto settled = [&] {
    return gate.failed() && container->read(sqliteProvider).hasError() &&
           !container->read(userSqliteProvider).isLoading() && !container->read(initialSubjectProvider).isLoading();
  };
  ASSERT_TRUE(test::waitUntil(settled));
  EXPECT_EQ(gate.failureTitle(), QStringLiteral("题库初始化失败"));
  EXPECT_TRUE(gate.failureText().startsWith(QStringLiteral("磁盘空间已满"))) << gate.failureText().toStdString();
  EXPECT_TRUE(gate.failureText().contains(folder.dataFolder())) << gate.failureText().toStdString();
  EXPECT_EQ(gate.retryText(), QStringLiteral("重新初始化"));
  EXPECT_FALSE(QFileInfo::exists(QDir(folder.dataFolder()).filePath(QStringLiteral("question.db"))));

  ASSERT_TRUE(disk.grow());
  gate.retry();
  ASSERT_TRUE(test::waitUntil([&] { return gate.ready() || gate.failed(); }));
  EXPECT_TRUE(gate.ready()) << gate.failureText().toStdString();

  // A write into the user database on a disk that filled up meanwhile.
  auto keyValues = test::waitFor(state::awaitFuture(*container, keyValueServiceProvider));
  {
    QFile filler(QDir(folder.dataFolder()).filePath(QStringLiteral("filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(64 * 1024, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
  }
  try {
    test::waitFor(keyValues->insertOrUpdate(QStringLiteral("big"), QString(256 * 1024, QLatin1Char('v'))));
    FAIL() << "the write fitted on a full disk";
  } catch (const DiskFullError& e) {
    EXPECT_TRUE(friendlyErrorMessage(e).contains(folder.dataFolder())) << friendlyErrorMessage(e).toStdString();
  }
  QFile::remove(QDir(folder.dataFolder()).filePath(QStringLiteral("filler")));
  EXPECT_NO_THROW(test::waitFor(keyValues->insertOrUpdate(QStringLiteral("big"), QStringLiteral("v"))));
  keyValues.reset();
  container->dispose();
  startToTheShell(folder);
}

}  // namespace
}  // namespace pellbrook
