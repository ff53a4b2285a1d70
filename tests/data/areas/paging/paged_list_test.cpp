// The shared paged list against a server that pages by offset while its list
// grows at the head: every row is shown once, and a refresh brings the new head.
#include "data/areas/paging/paged_list.h"

#include <gtest/gtest.h>

#include <QTest>

#include <QCoro/QCoroTimer>

#include <deque>
#include <stdexcept>

#include "support/wait.h"

namespace pellbrook {
namespace {

struct Row {
  QString id;
  QString title;
};

// Newest first, pages of three by offset, as a ledger serves them.
class OffsetServer {
 public:
  static constexpr int kPageSize = 3;

  void addAtHead(const QString& id) { rows_.push_front(Row{id, QStringLiteral("行 ") + id}); }
  void add(const QString& id) { rows_.push_back(Row{id, QStringLiteral("行 ") + id}); }

  QCoro::Task<std::vector<Row>> page(int index) {
    std::vector<Row> out;
    for (int i = index * kPageSize; i < (index + 1) * kPageSize && i < static_cast<int>(rows_.size()); ++i) {
      out.push_back(rows_[static_cast<std::size_t>(i)]);
    }
    co_return out;
  }

 private:
  std::deque<Row> rows_;
};

class PagedListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 1; i <= 7; ++i) server.add(QStringLiteral("r%1").arg(i));
  }
  void settle() { ASSERT_TRUE(test::waitUntil([&] { return !list.state().isLoading; })); }
  QStringList ids() const {
    QStringList out;
    for (const Row& row : list.state().items) out << row.id;
    return out;
  }

  OffsetServer server;
  PagedList<Row> list{[this](int page) { return server.page(page); },
                      PageRule{.firstPage = 0, .pageSize = OffsetServer::kPageSize}};
};

TEST_F(PagedListTest, ARowAddedAtTheHeadBetweenPagesLeavesEveryRowShownOnce) {
  list.refresh();
  settle();
  EXPECT_EQ(ids(), (QStringList{"r1", "r2", "r3"}));

  // A reward booked meanwhile: r3 moves onto the second page.
  server.addAtHead(QStringLiteral("new1"));
  list.loadMore();
  settle();
  EXPECT_EQ(ids(), (QStringList{"r1", "r2", "r3", "r4", "r5"}));
  server.addAtHead(QStringLiteral("new2"));
  list.loadMore();
  settle();
  list.loadMore();
  settle();
  EXPECT_EQ(ids(), (QStringList{"r1", "r2", "r3", "r4", "r5", "r6", "r7"}));
  EXPECT_FALSE(list.state().hasMore);

  // A refresh brings the new head, and still every row once.
  list.refresh();
  settle();
  EXPECT_EQ(ids(), (QStringList{"new2", "new1", "r1"}));
  list.loadMore();
  settle();
  EXPECT_EQ(ids(), (QStringList{"new2", "new1", "r1", "r2", "r3", "r4"}));
}

TEST_F(PagedListTest, RowsWithoutAnIdAreNeverTakenForRepeats) {
  OffsetServer blank;
  for (int i = 0; i < 4; ++i) blank.add(QString());
  PagedList<Row> unnamed([&](int page) { return blank.page(page); },
                         PageRule{.firstPage = 0, .pageSize = OffsetServer::kPageSize});
  unnamed.refresh();
  ASSERT_TRUE(test::waitUntil([&] { return unnamed.state().loadedOnce && !unnamed.state().isLoading; }));
  unnamed.loadMore();
  ASSERT_TRUE(test::waitUntil([&] { return !unnamed.state().isLoading; }));
  EXPECT_EQ(unnamed.state().items.size(), 4u);
}

// A server that hands its pages out by cursor: each names the row after it.
class CursorServer {
 public:
  QCoro::Task<CursorPage<Row>> after(std::optional<QString> cursor) {
    asked.push_back(cursor.value_or(QStringLiteral("-")));
    const bool fails = failNext;
    failNext = false;
    auto pause = QCoro::sleepFor(std::chrono::milliseconds(5));
    co_await pause;
    if (fails) throw std::runtime_error("down");
    const int start = cursor ? cursor->toInt() : 0;
    CursorPage<Row> page;
    for (int i = start; i < start + 2 && i < rows; ++i) page.items.push_back(Row{QStringLiteral("c%1").arg(i), {}});
    if (start + 2 < rows) page.nextCursor = QString::number(start + 2);
    co_return page;
  }
  int rows = 5;
  bool failNext = false;
  QStringList asked;
};

TEST(PagedListCursorTest, EachPageSendsTheCursorThePageBeforeNamedAndTheLastEndsTheList) {
  CursorServer server;
  PagedList<Row> list([&](std::optional<QString> cursor) { return server.after(std::move(cursor)); });
  auto settle = [&] { return test::waitUntil([&] { return !list.state().isLoading; }); };
  list.refresh();
  ASSERT_TRUE(settle());
  EXPECT_TRUE(list.state().hasMore);
  server.failNext = true;
  list.loadMore();
  ASSERT_TRUE(settle());
  EXPECT_TRUE(list.state().moreFailed);
  list.retry();
  ASSERT_TRUE(settle());
  list.loadMore();
  ASSERT_TRUE(settle());
  QStringList ids;
  for (const Row& row : list.state().items) ids << row.id;
  EXPECT_EQ(ids, (QStringList{"c0", "c1", "c2", "c3", "c4"}));
  EXPECT_FALSE(list.state().hasMore);
  EXPECT_EQ(server.asked, (QStringList{"-", "2", "2", "4"})) << "the failed page asked again with its cursor";
  list.loadMore();
  EXPECT_FALSE(list.state().isLoading) << "no cursor, no page";
}

// Rows got elsewhere start the list; a load under way when they came is stale.
TEST(PagedListCursorTest, SeededRowsAreTheFirstPageAndALoadUnderWayIsDropped) {
  CursorServer server;
  PagedList<Row> list([&](std::optional<QString> cursor) { return server.after(std::move(cursor)); });
  list.refresh();  // answers a moment later: still under way
  list.seed({Row{QStringLiteral("p0"), {}}, Row{QStringLiteral("p1"), {}}}, true, 1, QStringLiteral("2"));
  EXPECT_FALSE(list.state().isLoading);
  ASSERT_TRUE(test::waitUntil([&] { return server.asked.size() == 1; }));
  QTest::qWait(50);
  QStringList ids;
  for (const Row& row : list.state().items) ids << row.id;
  EXPECT_EQ(ids, (QStringList{"p0", "p1"})) << "the first load's late reply is never shown";
  list.loadMore();
  ASSERT_TRUE(test::waitUntil([&] { return list.state().items.size() == 4; }));
  EXPECT_EQ(server.asked.last(), "2");
  list.clear();
  EXPECT_TRUE(list.state().items.empty());
  EXPECT_FALSE(list.state().loadedOnce);
}

}  // namespace
}  // namespace pellbrook
