// The study-journey tab as the main shell shows it: no course page before the
// tab is opened, one once it is, the same page kept while the tab is hidden.
#include <QQuickItem>

#include <gtest/gtest.h>

#include "data/storage/subject_providers.h"
#include "support/quick_items.h"
#include "support/routed_pages_fixture.h"
#include "support/wait.h"
#include "ui/pages/study_journey/software_designer_guide_tab_page_model.h"
#include "ui/pages/study_journey/study_journey_page_model.h"

namespace pellbrook {
namespace {

// Pins the current subject through a provider override, brings up the shell at /home, then
// switches branches while watching one page model. The test finds the course page by object name
// in the live item tree, so a missing item means the page has not been made. It keeps the first
// model pointer and compares it with later lookups to tell a page that was merely hidden from one
// that was built again. The override has to go into showPages, because the shell is already up
// when the test body starts.
class StudyJourneyTabViewTest : public test::RoutedPagesFixture {
 protected:
  void SetUp() override {
    RoutedPagesFixture::SetUp();
    std::vector<state::Override> overrides;
    overrides.push_back(currentSubjectProvider.overrideWith([](state::Ref&) {
      return std::make_shared<CurrentSubjectNotifier>(Subject{QStringLiteral("11743810783b404e93394ac3513e1a89"),
                                                              QStringLiteral("中级 系统集成项目管理工程师"), 4});
    }));
    showPages(std::move(overrides), 900);
  }
  // Searches the tree afresh on every call and returns null when the item is absent, so it can
  // serve as a wait condition.
  StudyJourneyPageModel* coursePage() const {
    QQuickItem* page = test::findQuickItem(view.get(), QStringLiteral("studyJourneyPage"));
    return page ? page->property("model").value<StudyJourneyPageModel*>() : nullptr;
  }
};

TEST_F(StudyJourneyTabViewTest, TheCourseIsMadeWhenTheTabOpensAndKeptWhileItIsHidden) {
  AppRouter* router = bootstrap->router();
  router->go(QStringLiteral("/home"));
  ASSERT_TRUE(test::waitUntil([&] { return test::findQuickItem(view.get(), QStringLiteral("mainShell")) != nullptr; }));
  EXPECT_EQ(coursePage(), nullptr) << "never behind a tab the user has not opened";

  // Tabs switch branches; each keeps its stack.
  router->goBranch(SoftwareDesignerGuideTabPageModel::kBranch);
  ASSERT_TRUE(test::waitUntil([&] { return coursePage() != nullptr; })) << warnings.join('\n').toStdString();
  StudyJourneyPageModel* page = coursePage();
  EXPECT_TRUE(page->active());
  EXPECT_EQ(page->course()->key, QStringLiteral("intermediate"));
  EXPECT_EQ(page->entryAddress(), findJourneyCourse("intermediate")->entry());

  router->goBranch(1);
  // Waiting for the model to turn inactive proves the switch reached the page, so the pointer
  // check that follows runs while the tab is hidden.
  ASSERT_TRUE(test::waitUntil([&] { return !page->active(); }));
  EXPECT_EQ(coursePage(), page);
  router->goBranch(SoftwareDesignerGuideTabPageModel::kBranch);
  ASSERT_TRUE(test::waitUntil([&] { return page->active(); }));
  EXPECT_EQ(coursePage(), page);
}

}  // namespace
}  // namespace pellbrook
