// The study-journey tab: which course it shows, and only once it was opened.
#include "ui/pages/study_journey/software_designer_guide_tab_page_model.h"

#include <gtest/gtest.h>

#include "data/storage/subject_providers.h"
#include "ui/navigation/app_router.h"

using namespace pellbrook;

namespace {

// Drives the study-journey tab model through two inputs it reads live: the current subject in the
// state container and the visible route in the router. A test picks a subject with choose(),
// builds the model on the same container and router, then moves the router and reads back the
// course key. The router starts on /home, so a new model begins behind a tab that has not been
// opened.
class GuideTabTest : public ::testing::Test {
 protected:
  void TearDown() override { container->dispose(); }

  void choose(const char* id, const char* name) {
    container->read(currentSubjectProvider)->set(Subject{QString::fromUtf8(id), QString::fromUtf8(name), 1});
  }

  std::shared_ptr<state::Container> container = std::make_shared<state::Container>(std::vector<state::Override>{
      currentSubjectProvider.overrideWith([](state::Ref&) { return std::make_shared<CurrentSubjectNotifier>(); })});
  AppRouter router{buildRouteTable(), QStringLiteral("/home")};
};

TEST_F(GuideTabTest, TheCourseLoadsOnlyOnceTheTabWasOpenedAndStaysWhenItIsHidden) {
  // The subject is set before the model exists, so the empty key below comes from the unopened tab
  // and not from a missing subject.
  choose("11743810783b404e93394ac3513e1a89", "中级 系统集成项目管理工程师");
  SoftwareDesignerGuideTabPageModel tab(container, &router);
  EXPECT_EQ(tab.courseKey(), QString()) << "never behind a tab the user has not opened";
  EXPECT_FALSE(tab.tabVisible());

  router.go(QStringLiteral("/software-designer-guide"));
  EXPECT_TRUE(tab.tabVisible());
  EXPECT_EQ(tab.courseKey(), QStringLiteral("intermediate"));
  EXPECT_EQ(tab.pageArguments().value(QStringLiteral("courseKey")), QStringLiteral("intermediate"));
  EXPECT_EQ(tab.pageArguments().value(QStringLiteral("active")), true);

  router.go(QStringLiteral("/home"));
  EXPECT_FALSE(tab.tabVisible());
  EXPECT_EQ(tab.courseKey(), QStringLiteral("intermediate")) << "hiding keeps the page";
}

TEST_F(GuideTabTest, TheSubjectDecidesTheCourse) {
  SoftwareDesignerGuideTabPageModel tab(container, &router);
  router.go(QStringLiteral("/software-designer-guide"));
  struct Case {
    const char* id;
    const char* name;
    const char* key;
  };
  // An unknown id gives no course even under a known name, as sub-rs shows; with an empty id the
  // name decides, as in the third case.
  const Case cases[] = {
      {"b2ed38d519d9404db3f88ab8e58f1fa4", "中级 软件设计师", "software"},
      {"6c237c1690ba49f89e978885b6da7b17", "中级 网络工程师", "network"},
      {"", "中级 系统集成项目管理工程师", "intermediate"},
      {"sub-jg", "高级 系统架构设计师", ""},
      {"sub-rs", "中级 软件设计师", ""},  // an id is never matched by name
  };
  // One open tab runs through the cases, so the key must also follow each change and clear again,
  // from intermediate to empty at sub-jg.
  for (const Case& c : cases) {
    choose(c.id, c.name);
    EXPECT_EQ(tab.courseKey(), QString::fromUtf8(c.key)) << c.name;
  }
}

}  // namespace
