// The shared paged list against a server that pages by offset while its list
// grows at the head: every row is shown once, and a refresh brings the new head.
#include "data/areas/paging/paged_list.h"

#include <gtest/gtest.h>

#include <deque>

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

}  // namespace
}  // namespace pellbrook
