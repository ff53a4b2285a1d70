// The readers that turn server JSON (and JSON the app stored) into the app's
// records: users, comments, feature requests, practice records, answers, sub-questions, the
// study-material manifest with its merged rows, the daily check-in's records, the server
// configuration and the question update's rows, the gold ledger and the resource market,
// the study tips and the user's messages.
#include "fuzz_target.h"

#include "core/json/json_input.h"
#include "data/areas/app_config/server_config.h"
#include "data/areas/cheats/cheat_records.h"
#include "data/areas/daily_practice/daily_practice_records.h"
#include "data/areas/feature_requests/feature_request_records.h"
#include "data/areas/gold/gold_records.h"
#include "data/areas/messages/message_records.h"
#include "data/areas/resources/resource_records.h"
#include "data/areas/pdf_resources/pdf_resource_rows.h"
#include "data/areas/comments/comment_model.h"
#include "data/areas/daily_practice/daily_practice_completion.h"
#include "data/areas/must_study/must_study_models.h"
#include "data/areas/pdf_resources/pdf_resource_manifest.h"
#include "data/models/practice_records.h"
#include "data/models/sub_question.h"
#include "data/models/user_model.h"
#include "data/areas/question_update/question_update_service.h"
#include "utils/log_utils.h"

using namespace pellbrook;

namespace {

// Each reader may refuse a value it cannot read (a documented exception);
// anything else is a fault.
template <class F>
void read(F reader) {
  try {
    reader();
  } catch (const std::exception&) {
  }
}

// The must-study decks, progress and events: the readers never throw, and
// what they read is written back and read again unchanged.
void readMustStudy(const Json& value) {
  const auto snapshot = MustStudySnapshot::fromJson(value);
  PELLBROOK_FUZZ_CHECK(MustStudySnapshot::fromJson(snapshot.toJson()) == snapshot);
  const auto event = MustStudyOfflineEvent::fromJson(value);
  PELLBROOK_FUZZ_CHECK(MustStudyOfflineEvent::fromJson(event.toJson()) == event);
  (void)MustStudyBootstrapPayload::fromJson(value);
  (void)MustStudyBatchItem::fromJson(value);
}

// The ledger's and the market's readers never throw; a resource written
// back reads again unchanged.
void readGoldAndMarket(const Json& value) {
  (void)readGoldHistoryPage(value);
  (void)readGoldHistoryItem(value);
  const auto item = ResourceItem::fromJson(value);
  PELLBROOK_FUZZ_CHECK(ResourceItem::fromJson(item.toJson()) == item);
  (void)item.fullCaptureUrl();
  (void)item.wholeGold();
  (void)ResourceCategory::fromJson(value);
}

// The study-material manifest, and the list the centre makes of it: every
// item is in the list, and every row's rules hold for whatever it carries.
void readPdfResources(const Json& value) {
  const auto manifest = PdfResourceManifest::fromJson(value);
  const auto rows = mergePdfResourceItems(manifest, {});
  PELLBROOK_FUZZ_CHECK(rows.size() == manifest.items.size());
  for (const auto& row : rows) {
    (void)buildPdfResourceMetaText(row);
    (void)resolvePdfResourcePreviewTarget(row);
    (void)isAudioPdfResource(row);
  }
  PELLBROOK_FUZZ_CHECK(filterPdfResourceItems(rows, std::nullopt, {}).size() == rows.size());
}

// The tips and the messages: a list leaves out what it cannot read, so
// it never holds more than it was given.
void readTipsAndMessages(const Json& value) {
  read([&] { (void)CheatItem::fromJson(value); });
  read([&] {
    const auto items = readCheatList(value);
    const Json* inner = &value;
    if (value.is_object()) {
      const auto data = value.find("data");
      if (data != value.end() && !data->is_null()) inner = &*data;
    }
    PELLBROOK_FUZZ_CHECK(items.size() <= inner->size());
  });
  read([&] { (void)CheatArticle::fromJson(value); });
  (void)readCheatLike(value, false, 0);
  read([&] {
    const QDateTime now = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    for (const MessageItem& item : readMessagePage(value, now)) (void)messageRelativeTime(item.createTime, now);
  });
  read([&] { (void)MessageItem::fromJson(value, QDateTime::fromSecsSinceEpoch(0, Qt::UTC)); });
}

void readAll(const Json& value) {
  readTipsAndMessages(value);
  readMustStudy(value);
  readGoldAndMarket(value);
  read([&] { (void)User::fromJson(value); });
  read([&] { (void)Comment::fromJson(value); });
  read([&] { (void)FeatureRequest::fromJson(value); });
  read([&] { (void)FeatureRequestComment::fromJson(value); });
  read([&] { (void)readFeatureRequestList(value); });
  read([&] { (void)readFeatureRequestDetail(value); });
  read([&] { (void)readFeatureRequestComments(value); });
  read([&] { (void)CommentReply::fromJson(value); });
  read([&] { readPdfResources(value); });
  read([&] { (void)AnswerResultRecord::fromMap(value); });
  read([&] { (void)ExamRecord::fromMap(value); });
  read([&] { (void)SubQuestion::fromJson(value, 0); });
  read([&] { (void)SubQuestionAnswer::fromJson(value); });
  read([&] {
    const auto payload = QuestionUpdateService::updatePayload(value);
    if (payload) (void)QuestionUpdateService::processData(*payload);
  });
  read([&] { (void)QuestionUpdateService::processData(value); });
  read([&] {
    (void)server_config_parsers::parseExamCountdown(value, QStringLiteral("100天"));
    (void)server_config_parsers::parseBool(value, false);
    (void)server_config_parsers::parseSubjectIds(value, {});
  });
  read([&] { (void)DailyPracticeCompletion::fromMap(value); });
  read([&] {
    // What the controller stores must read back.
    const auto dashboard = DailyPracticeDashboard::fromMap(value);
    PELLBROOK_FUZZ_CHECK(DailyPracticeDashboard::fromMap(dashboard.toMap()) == dashboard);
  });
  read([&] { (void)DailyPracticeToday::fromMap(value); });
  read([&] { (void)DailyPracticeFeed::fromMap(value); });
  read([&] { (void)DailyPracticeLeaderboard::fromMap(value); });
}

}  // namespace

PELLBROOK_FUZZ_TARGET(json_models)(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    LogUtils::setSinkForTesting([](const QString&) {});
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const QString stored = QString::fromUtf8(text.data(), qsizetype(text.size()));
  read([&] { (void)parseSubQuestions(stored); });
  read([&] { (void)decodeSubQuestionAnswers(stored); });

  const auto value = tryParseJson(text, json_limits::kReply);
  if (!value) return 0;
  readAll(*value);
  // Lists hold records; maps hold them under keys.
  if (value->is_array() || value->is_object()) {
    for (const Json& element : *value) readAll(element);
  }
  return 0;
}
