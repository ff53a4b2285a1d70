#pragma once

// The study journey's own small client: the hosted course's checked requests
// sent under the owner's stored token, beside the app's ApiClient (no
// interceptor, no refresh, no enciphered bodies). One per study-journey page.
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/json/json.h"
#include "data/areas/study_journey/journey_request.h"
#include "data/areas/study_journey/journey_session.h"

namespace pellbrook {

// Holds off an update restart while a request runs: calling it begins an
// activity and gives the call that ends it. (The update guard lives above
// this layer; the page hands it down.)
using UpdateActivityHold = std::function<std::function<void()>()>;

struct StudyJourneyApiOptions {
  // The API base address; none: the resolved one, or its fallback.
  std::optional<QString> baseUrl;
  // Connect and receive time-outs of each call.
  std::chrono::milliseconds timeout{15'000};
  UpdateActivityHold holdUpdates;
};

class StudyJourneyApi {
 public:
  explicit StudyJourneyApi(JourneySessionProvider session, StudyJourneyApiOptions options = {});
  ~StudyJourneyApi();
  StudyJourneyApi(const StudyJourneyApi&) = delete;
  StudyJourneyApi& operator=(const StudyJourneyApi&) = delete;

  // The server's data. Throws JourneyLoginRequired, JourneyCourseUnavailable
  // (in the server's words) or a JourneyStateError ("学习请求已停止",
  // "登录状态正在更新，请稍后重试", "学习服务暂不可用，请稍后重试").
  QCoro::Task<Json> request(JourneyRequest request);
  // Cancels every request in flight.
  void cancel();
  // Cancels, drops the network manager and its connections; later requests stop at once.
  void dispose();

  const QString& baseUrl() const;
  int requestsInFlight() const;

  struct Inner;

 private:
  std::shared_ptr<Inner> inner_;
};

}  // namespace pellbrook
