// The one mapping of a paged list to its page: the first page sets the page
// status, further pages only the footer.
#include "ui/page_model/paged_list_page_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <QCoro/QCoroTimer>

#include <map>

#include "core/errors/app_error.h"
#include "support/wait.h"

namespace pellbrook {
namespace paged_list_page_test {

using Status = PageModel::PageStatus;

// Shortens the table below. `fromStart` counts only while loading, so the flags cannot contradict
// each other: (true, true, ...) is a first page or refresh under way, (true, false, ...) a further
// page, and (false, ...) an idle list.
PagedListProgress progress(bool isLoading, bool fromStart, bool loadedOnce, std::optional<QString> error = {},
                           bool moreFailed = false) {
  PagedListProgress p;
  p.isLoading = isLoading;
  p.loadingFromStart = isLoading && fromStart;
  p.loadedOnce = loadedOnce;
  p.error = std::move(error);
  p.moreFailed = moreFailed;
  return p;
}

TEST(PagedListShownTest, TheFirstPageSetsTheStatusAndFurtherPagesTheFooter) {
  // The fallback for errors not fit to be read: "服务繁忙" is shown as it came, while the text with
  // the exception name is replaced by this.
  const QString words = QStringLiteral("列表加载失败，请稍后重试");
  struct Case {
    const char* what;
    PagedListProgress list;
    bool rowsShown;
    FirstLoadShown firstLoad;
    Status status;
    QString errorText;
    bool loadingMore;
    bool moreFailed;
    std::optional<QString> refreshFailure;
  };
  const auto spinner = FirstLoadShown::spinner;
  const auto footer = FirstLoadShown::footer;
  // Equal progress can mean different pages. An idle list never loaded is Loading with the spinner
  // but Empty with the footer, and a first load under way is Loading with one and Ready with the
  // other. An error goes to the status without rows, to `refreshFailure` over rows, and to the
  // footer if a further page failed.
  const Case cases[] = {
      {"not asked yet", progress(false, false, false), false, spinner, Status::Loading, {}, false, false, {}},
      {"first page loading", progress(true, true, false), false, spinner, Status::Loading, {}, false, false, {}},
      {"first page failed", progress(false, false, false, QStringLiteral("服务繁忙")), false, spinner, Status::Error,
       QStringLiteral("服务繁忙"), false, false, {}},
      {"first page failed without words a user can read",
       progress(false, false, false, QStringLiteral("NullReferenceException at List.cs:3")), false, spinner,
       Status::Error, words, false, false, {}},
      {"first page empty", progress(false, false, true), false, spinner, Status::Empty, {}, false, false, {}},
      {"first page with rows", progress(false, false, true), true, spinner, Status::Ready, {}, false, false, {}},
      {"a refresh over rows keeps them", progress(true, true, true), true, spinner, Status::Ready, {}, false, false,
       {}},
      {"a refresh that failed over rows keeps them and says so",
       progress(false, false, true, QStringLiteral("服务繁忙")), true, spinner, Status::Ready, {}, false, false,
       QStringLiteral("服务繁忙")},
      {"a retry after an error shows the spinner", progress(true, true, false), false, spinner, Status::Loading, {},
       false, false, {}},
      {"further page loading", progress(true, false, true), true, spinner, Status::Ready, {}, true, false, {}},
      {"further page failed", progress(false, false, true, QStringLiteral("服务繁忙"), true), true, spinner,
       Status::Ready, {}, false, true, {}},
      {"further page retried", progress(true, false, true), true, spinner, Status::Ready, {}, true, false, {}},
      {"footer first load: not asked yet is empty", progress(false, false, false), false, footer, Status::Empty, {},
       false, false, {}},
      {"footer first load: the list shows with its footer", progress(true, true, false), false, footer,
       Status::Ready, {}, false, false, {}},
      {"footer first load: failed", progress(false, false, false, QStringLiteral("服务繁忙")), false, footer,
       Status::Error, QStringLiteral("服务繁忙"), false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Whether rows are shown is passed beside the progress, since the progress does not carry the
    // rows themselves.
    const PagedListShown shown = pagedListShown(c.list, c.rowsShown, c.firstLoad, words);
    EXPECT_EQ(shown.status, c.status);
    EXPECT_EQ(shown.errorText, c.errorText);
    EXPECT_EQ(shown.loadingMore, c.loadingMore);
    EXPECT_EQ(shown.moreFailed, c.moreFailed);
    // The one case with a failed further page uses this text, so it is written here and not given
    // a column in the table.
    EXPECT_EQ(shown.moreErrorText, c.moreFailed ? QStringLiteral("服务繁忙") : QString());
    EXPECT_EQ(shown.refreshFailure, c.refreshFailure);
  }
}

struct Row {
  QString id;
};

// Pages of two, each a moment after it is asked for; a page listed in
// `failing` is refused.
class TwoRowServer {
 public:
  QCoro::Task<std::vector<Row>> page(int index) {
    // Decided when the page is asked for, so changing `failing` during the delay affects later
    // requests and not this one. After the pause the coroutine uses its own locals and no member
    // of the server.
    const bool fails = failing.count(index) > 0;
    auto answering = QCoro::sleepFor(std::chrono::milliseconds(5));
    co_await answering;
    // Thrown after the delay, so the list meets the failure while awaiting the answer and not in
    // the call itself.
    if (fails) throw ServiceError(QStringLiteral("服务繁忙"));
    std::vector<Row> rows{{QStringLiteral("%1a").arg(index)}, {QStringLiteral("%1b").arg(index)}};
    co_return rows;
  }
  // The presence of a page number is what counts, not the bool stored with it; erase the entry to
  // let the page through again.
  std::map<int, bool> failing;
};

class TwoRowPage : public PagedListPageModel<PagedList<Row>> {
 public:
  TwoRowPage(std::shared_ptr<state::Container> container, TwoRowServer* server)
      : PagedListPageModel(std::move(container), nullptr), server_(server) {
    // Starts the page as QML would. Called in the constructor, it reaches the overrides of this
    // class but not those of a class derived from it, and `server_` has to be set by then because
    // makeList reads it.
    componentComplete();
  }
  int rows() const { return list_ ? static_cast<int>(list_->state().items.size()) : 0; }
  void loadMore() { list_->loadMore(); }

 protected:
  std::shared_ptr<PagedList<Row>> makeList() override {
    // Copied to a local so that the closure holds the server and not the page: the list is shared
    // and its fetch should not depend on `this`.
    TwoRowServer* server = server_;
    return std::make_shared<PagedList<Row>>([server](int page) { return server->page(page); },
                                            PageRule{.firstPage = 1, .pageSize = 2});
  }
  // Runs on a change of the list and passes its state on, together with whether there are rows to
  // keep on screen.
  void listChanged() override { showList(list_->state(), !list_->state().items.empty()); }
  QString listFailureWords() const override { return QStringLiteral("列表加载失败，请稍后重试"); }

 private:
  // Not owned; the server has to outlive the page and its list, so the test declares it first.
  TwoRowServer* server_;
};

// The page as a user meets it: a failed further page keeps the rows, the
// footer's "重试" asks for that page again, and the status stays ready.
TEST(PagedListPageTest, AFailedFurtherPageIsTheFootersRetryAndItsRowsFollow) {
  TwoRowServer server;
  auto container = std::make_shared<state::Container>();
  TwoRowPage page(container, &server);
  // Nothing here asks for the first page: constructing the page already did, and the wait lets the
  // delayed answer arrive.
  ASSERT_TRUE(test::waitUntil([&] { return page.status() == "ready"; }));
  EXPECT_EQ(page.rows(), 2);

  // Set before loadMore, because the server looks at it as soon as the request starts.
  server.failing[2] = true;
  QSignalSpy footer(&page, &PagedListPageBase::listStateChanged);
  page.loadMore();
  EXPECT_TRUE(page.loadingMore());
  ASSERT_TRUE(test::waitUntil([&] { return page.moreFailed(); }));
  EXPECT_EQ(page.moreErrorText(), "服务繁忙");
  EXPECT_EQ(page.status(), "ready");
  EXPECT_EQ(page.rows(), 2);
  // At least two signals, one as the footer starts loading and one as it fails; further ones do no
  // harm, so the exact number is left open.
  EXPECT_GE(footer.count(), 2);

  server.failing.clear();
  page.retryMore();
  EXPECT_TRUE(page.loadingMore());
  // The earlier failure must be gone as soon as the retry starts, so the footer does not show an
  // error and a spinner together.
  EXPECT_FALSE(page.moreFailed());
  ASSERT_TRUE(test::waitUntil([&] { return !page.loadingMore(); }));
  // Two rows of page 1 plus two of page 2: the failed attempt neither skipped a page nor added
  // rows twice.
  EXPECT_EQ(page.rows(), 4);
  EXPECT_FALSE(page.moreFailed());
}

}  // namespace paged_list_page_test
}  // namespace pellbrook
