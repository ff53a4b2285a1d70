/*
 * Turns flash-card records into JSON and back, and derives deck ids from titles. Reading is
 * strict: a missing or mistyped field throws instead of leaving a default behind, so a record is
 * either whole or not made at all. Study logs go both ways because the outbox stores them in the
 * same form as they are sent.
 */
#include "data/areas/srs/srs_records.h"

#include <string>

#include "core/json/json_required.h"

namespace pellbrook {
namespace {

// Fails in two steps: `requiredText` for a value that is no text, then the check here for a text
// that is no date-time. Milliseconds are optional: 08:30:00Z is read too, and `SrsCard::toJson`
// writes it back as 08:30:00.000Z.
QDateTime requiredMoment(const Json& map, const char* key) {
  const QString text = requiredText(map, key);
  QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!moment.isValid()) throw JsonFieldError(std::string("not an ISO 8601 date-time: ") + key);
  return moment;
}

}  // namespace

SrsCard SrsCard::fromJson(const Json& value) {
  requireObject(value, "card");
  SrsCard card;
  card.id = requiredText(value, "id");
  card.deckId = requiredText(value, "deckId");
  card.front = requiredText(value, "front");
  card.back = requiredText(value, "back");
  card.imageUrl = strictText(value, "imageUrl");
  card.createdAt = requiredMoment(value, "createdAt");
  return card;
}

Json SrsCard::toJson() const {
  Json json = Json::object();
  json["id"] = toStd(id);
  json["deckId"] = toStd(deckId);
  json["front"] = toStd(front);
  json["back"] = toStd(back);
  // A card without an image keeps the key with a null, which `fromJson` accepts.
  json["imageUrl"] = textOrNull(imageUrl);
  json["createdAt"] = toStd(createdAt.toString(Qt::ISODateWithMs));
  return json;
}

SrsUserStats SrsUserStats::fromJson(const Json& value) {
  requireObject(value, "statistics");
  SrsUserStats stats;
  stats.todayStudyCount = requiredInteger(value, "todayStudyCount");
  stats.todayStudyTime = requiredInteger(value, "todayStudyTime");
  stats.pendingReviewCount = requiredInteger(value, "pendingReviewCount");
  stats.newCardCount = requiredInteger(value, "newCardCount");
  stats.totalStudyCount = requiredInteger(value, "totalStudyCount");
  stats.streakDays = requiredInteger(value, "streakDays");
  return stats;
}

Json SrsUserStats::toJson() const {
  Json json = Json::object();
  json["todayStudyCount"] = todayStudyCount;
  json["todayStudyTime"] = todayStudyTime;
  json["pendingReviewCount"] = pendingReviewCount;
  json["newCardCount"] = newCardCount;
  json["totalStudyCount"] = totalStudyCount;
  json["streakDays"] = streakDays;
  return json;
}

Json SrsStudyLog::toJson() const {
  Json json = Json::object();
  json["cardId"] = toStd(cardId);
  json["rating"] = rating;
  json["studyTime"] = studyTime;
  return json;
}

// Also reads the logs kept on disk; there a throw makes the outbox skip that one log.
SrsStudyLog SrsStudyLog::fromJson(const Json& value) {
  requireObject(value, "study log");
  SrsStudyLog log;
  log.cardId = requiredText(value, "cardId");
  log.rating = static_cast<int>(requiredInteger(value, "rating"));
  log.studyTime = requiredInteger(value, "studyTime");
  return log;
}

QString srsDeckIdOfTitle(const QString& title) {
  quint32 hash = 2166136261u;
  for (const char byte : title.toUtf8()) {
    // The cast keeps bytes from 0x80 up, as in Chinese titles, from being sign-extended and
    // changing the upper bits. The XOR must come before the multiplication, which wraps at 32
    // bits. An empty title gives "deck_2166136261", and "a" gives "deck_3826002220". Changing any
    // of this changes the ids of existing decks.
    hash ^= static_cast<quint8>(byte);
    hash *= 16777619u;
  }
  return QStringLiteral("deck_") + QString::number(hash);
}

}  // namespace pellbrook
