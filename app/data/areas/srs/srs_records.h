#pragma once

// The flash-card records the review server sends and takes.
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

#include "core/json/json.h"

namespace pellbrook {

// One flash card. Read strictly: `id`, `deckId`, `front`, `back` and an ISO
// 8601 `createdAt` must be texts, `imageUrl` a text or null; anything else
// throws JsonFieldError.
struct SrsCard {
  QString id;
  QString deckId;
  QString front;
  QString back;
  std::optional<QString> imageUrl;
  QDateTime createdAt;

  static SrsCard fromJson(const Json& value);
  Json toJson() const;
  bool operator==(const SrsCard&) const = default;
};

// The user's flash-card figures; all six must be integers.
struct SrsUserStats {
  qint64 todayStudyCount = 0;
  qint64 todayStudyTime = 0;  // minutes
  qint64 pendingReviewCount = 0;
  qint64 newCardCount = 0;
  qint64 totalStudyCount = 0;
  qint64 streakDays = 0;

  static SrsUserStats fromJson(const Json& value);
  Json toJson() const;
  bool operator==(const SrsUserStats&) const = default;
};

// One rating of one card: `rating` 1 (忘记) to 4 (简单), `studyTime` the whole
// seconds the card was on screen.
struct SrsStudyLog {
  QString cardId;
  int rating = 0;
  qint64 studyTime = 0;

  // Exactly the three keys the server takes.
  Json toJson() const;
  static SrsStudyLog fromJson(const Json& value);
  bool operator==(const SrsStudyLog&) const = default;
};

// The deck id of a recommended deck: "deck_" and the 32-bit FNV-1a hash of
// the title's UTF-8 in decimal, the same on every run and every machine.
QString srsDeckIdOfTitle(const QString& title);

}  // namespace pellbrook
