#pragma once

// The practice screen's view-model over a practice session (see
// practice_session_fixture.h), opened through the router as the app opens it.

#include <memory>
#include <vector>

#include "support/manual_frames.h"
#include "support/practice_session_fixture.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/pages/practice/practice_page_model.h"

namespace pellbrook::test {

class PracticePageFixture : public PracticeSessionFixture {
 protected:
  void SetUp() override {
    PracticeSessionFixture::SetUp();
    shared = std::shared_ptr<state::Container>(makeContainer({
        authServiceOnClient(),
        currentUserWithoutAnalytics(),
    }));
    router = std::make_unique<AppRouter>(buildRouteTable());
  }

  void TearDown() override {
    router->dispose();  // releases a result page's waiter
    pages.clear();
    router.reset();
    shared->dispose();
    shared.reset();
    PracticeSessionFixture::TearDown();
  }

  // The practice page of `location`, as the router shows it; its set loaded
  // (and, unless `recordNeeded` is false, its practice record made).
  PracticePageModel& openPage(const QString& location, const QVariant& extra = {}, bool recordNeeded = true) {
    router->go(location, extra);
    EXPECT_EQ(router->visiblePage().page, QStringLiteral("PracticePage"));
    pages.push_back(std::make_unique<PracticePageModel>(shared, router->visiblePage().arguments, router.get(),
                                                            router->visibleEntryId()));
    auto& vm = *pages.back();
    vm.setFrameScheduler(frames.scheduler());
    EXPECT_TRUE(test::waitUntil([&] {
      return vm.routeReady() && vm.status() != QLatin1String("loading") && (!recordNeeded || vm.notifier()->recordReady());
    }));
    return vm;
  }

  // Chapter c1: questions q1, q2 and q3.
  PracticePageModel& openChapter() {
    return openPage(QStringLiteral("/question_bank/subject/s1/chapter/c1/practice?name=%E7%AC%AC%E4%B8%80%E7%AB%A0"));
  }

  std::shared_ptr<state::Container> shared;
  std::unique_ptr<AppRouter> router;
  std::vector<std::unique_ptr<PracticePageModel>> pages;
  ManualFrames frames;
};

}  // namespace pellbrook::test
