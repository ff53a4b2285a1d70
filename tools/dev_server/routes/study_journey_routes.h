#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// The hosted study journey's service (/v1/study-journey/): the caller's
// bootstrap ("userId" the caller) and progress, a course's content, the page
// routes (home, review, favorites, search, knowledge points, lessons,
// articles, cases, labs, practice labs) and the caller's event batches, kept
// in "study_journey.json". Only the registry's subjects have a journey
// ("暂未开放学习旅程" for any other); guests are refused ("请先登录").
void installStudyJourneyRoutes(DevServer& server);

}  // namespace pellbrook::devserver
