// A first start: the privacy agreement, then the start page.
#include "roads/road.h"

namespace pellbrook::roads {
namespace {

TEST_F(FirstStartRoadTest, AcceptingThePrivacyAgreementShowsTheStartPage) {
  road.start();
  road.waitFor("同意并继续");
  road.click("同意并继续");
  road.waitGone("用户须知");
  road.waitFor("智能练题", 20s);
  road.waitFor("练题");
}

}  // namespace
}  // namespace pellbrook::roads
