/*
 * Builds study decks from the seed bank's questions and folds uploaded learning events into each
 * account's progress. Decks are not stored: bootstrap and batch both call deckOf, which derives
 * cards, ids and hashes afresh from the question rows and the content version. Progress and the
 * ids of applied events sit in one JSON document, keyed by user and then deck. Both handlers read
 * it through progressOf, and batch changes it in memory event by event before saving once. Stored
 * progress counts only while its content version equals the deck's.
 */
#include "routes/must_study_routes.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "account_store.h"
#include "core/json/json_input.h"
#include "data/areas/must_study/must_study_cache_service.h"
#include "data/areas/must_study/must_study_models.h"
#include "data/areas/must_study/must_study_rules.h"
#include "utils/content_decoding.h"
#include "utils/crypto_utils.h"

namespace pellbrook::devserver {
namespace {

constexpr std::size_t kDeckSize = 100;
// A batch of 100 events is about 40 KB.
constexpr qsizetype kBatchBodyBytes = 512 * 1024;

// A null or non-string value reads as empty, so a missing column or option field does not throw.
std::string str(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// The first 16 hex digits of the SHA-256, that is 64 bits: enough to notice changed content, and
// short to send with each card.
QString hashOf(const QString& text) {
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

// The analysis split into its sentences, at most three: the card's key points.
std::vector<MustStudyKeyPoint> keyPointsOf(const QString& analysis) {
  std::vector<MustStudyKeyPoint> points;
  const QString plain = questionContentToPlainText(analysis);
  // The lookbehind splits after the mark without consuming it, so "A。B；C" gives "A。", "B；" and
  // "C".
  for (const QString& sentence : plain.split(QRegularExpression(QStringLiteral("(?<=[。；;])")), Qt::SkipEmptyParts)) {
    const QString text = sentence.trimmed();
    // A blank piece is skipped before numbering, so the headings run 1, 2, 3 without gaps.
    if (text.isEmpty()) continue;
    points.push_back(MustStudyKeyPoint{.title = QStringLiteral("要点 %1").arg(points.size() + 1), .detail = text});
    if (points.size() == 3) break;
  }
  return points;
}

// A deck as built for one request: the header describes exactly these cards, and its manifest hash
// follows their order.
struct Deck {
  MustStudyDeck header;
  std::vector<MustStudyCard> cards;
};

// Holds the two handlers and the state document they share. The constructor brings the document
// into the shape that the other methods read without checking again.
class MustStudyArea {
 public:
  explicit MustStudyArea(DevServer& server)
      : server_(server), accounts_(server.shared<AccountStore>()), file_(server.stateFile(QStringLiteral("must_study"))) {
    Json& data = file_->data();
    bool filled = false;
    // contentVersion() reads this as an integer with no test of its own, so a missing, non-integer
    // or below 1 value is replaced by 1 here.
    if (!data.contains("contentVersion") || !data["contentVersion"].is_number_integer() ||
        data["contentVersion"].get<qint64>() < 1) {
      data["contentVersion"] = 1;
      filled = true;
    }
    if (!data.contains("users") || !data["users"].is_object()) {
      data["users"] = Json::object();
      filled = true;
    }
    // Written at once, so that the version is there to be raised by hand.
    if (filled) file_->save();
  }

  void install() {
    accounts_.routeForCaller("POST", "/v1/must-study/bootstrap", this, &MustStudyArea::bootstrap);
    // This route passes its own body limit and so obtains the caller itself: checkAccess yields
    // either a Caller or a refusal, which goes back unchanged.
    server_.route(
        QStringLiteral("POST"), QStringLiteral("/v1/must-study/events/batch"),
        [this](const ServerRequest& request) {
          auto access = accounts_.checkAccess(request);
          if (auto* refusal = std::get_if<ServerReply>(&access)) return *refusal;
          return batch(request, std::get<Caller>(access));
        },
        kBatchBodyBytes);
  }

 private:
  qint64 contentVersion() const { return file_->data()["contentVersion"].get<qint64>(); }

  // The subject's deck at the present content version; none for a subject without choice questions.
  std::optional<Deck> deckOf(const QString& subjectId) {
    const Json subject = server_.seedBank().rows("SELECT name FROM Subject WHERE id = ?", {toStd(subjectId)});
    if (subject.empty()) return std::nullopt;
    // Ordering by id after orderNum keeps ties stable. Card order and the manifest hash both
    // depend on it, so an unstable order would look like changed content.
    const Json rows = server_.seedBank().rows(
        "SELECT id, title, content, rightanswer, parse FROM Question WHERE subjectid = ? AND type = 0 "
        "ORDER BY orderNum, id",
        {toStd(subjectId)});
    if (rows.empty()) return std::nullopt;
    const qint64 version = contentVersion();
    Deck deck;
    QString manifest;
    for (const Json& row : rows) {
      if (deck.cards.size() == kDeckSize) break;
      const QString stem = decodeQuestionContent(toQString(str(row["title"])));
      const QString plain = questionContentToPlainText(stem);
      MustStudyCard card;
      card.id = QStringLiteral("msc-") + toQString(str(row["id"]));
      card.order = qint64(deck.cards.size()) + 1;
      // A stem of exactly 40 characters stays whole; one of 41 is cut to 40 and gets the ellipsis.
      card.title = plain.size() > 40 ? plain.left(40) + QStringLiteral("…") : plain;
      card.keyPoints = keyPointsOf(decodeQuestionContent(CryptoUtils::decryptParse(toQString(str(row["parse"])))));
      // A mnemonic of the key points' headings; none rather than the bare answer.
      QStringList headings;
      for (const MustStudyKeyPoint& point : card.keyPoints) {
        if (!point.title.trimmed().isEmpty()) headings << point.title.trimmed();
      }
      // Two key points give "抓住要点：要点 1 → 要点 2"; with one or none the mnemonic stays empty.
      card.mnemonic = headings.size() >= 2 ? QStringLiteral("抓住要点：") + headings.join(QStringLiteral(" → ")) : QString();
      card.questionId = toQString(str(row["id"]));
      card.quiz.stemHtml = stem;
      card.quiz.rightAnswer = toQString(str(row["rightanswer"]));
      const auto options = tryParseJson(decodeQuestionContent(toQString(str(row["content"]))).toStdString(),
                                        json_limits::kStored);
      // Options that do not parse to an array leave the card without choices, but the card stays
      // in the deck. Entries that are not objects are skipped and take no order number.
      if (options && options->is_array()) {
        for (const Json& option : *options) {
          if (!option.is_object()) continue;
          card.quiz.options.push_back(MustStudyQuizOption{.key = toQString(str(option.value("key", Json()))),
                                                          .contentHtml = toQString(str(option.value("content", Json()))),
                                                          .order = qint64(card.quiz.options.size()) + 1});
        }
      }
      // Must come after every other field is set, since the hash covers the whole card as JSON.
      // The version goes in front, so raising it changes every card's hash even when the text is
      // the same.
      card.contentHash = hashOf(QString::number(version) + toQString(card.toJson().dump()));
      manifest += card.contentHash;
      deck.cards.push_back(std::move(card));
    }
    // Both counts are the cards really built: a subject with 37 choice questions gets 37, though
    // the title is fixed. batch() takes the subject back out of this id, so the prefix must match
    // there.
    deck.header = MustStudyDeck{.id = QStringLiteral("ms-deck-") + subjectId,
                                .subjectId = subjectId,
                                .title = QStringLiteral("必背100题"),
                                .subtitle = toQString(str(subject[0]["name"])),
                                .description = QStringLiteral("每道题答对两轮即为掌握"),
                                .targetCount = qint64(deck.cards.size()),
                                .cardCount = qint64(deck.cards.size()),
                                .contentVersion = version,
                                .manifestHash = hashOf(manifest),
                                .tags = {QStringLiteral("高频考点")}};
    return deck;
  }

  // The starting point: one state per card carrying that card's present hash, all counted as
  // unlearned, with the first card next.
  static MustStudyProgress freshProgress(const Deck& deck) {
    MustStudyProgress progress;
    progress.deckId = deck.header.id;
    progress.contentVersion = deck.header.contentVersion;
    progress.currentOrder = 1;
    progress.unlearnedCount = qint64(deck.cards.size());
    for (const auto& card : deck.cards) {
      progress.cards.push_back(MustStudyCardState{.cardId = card.id, .order = card.order, .contentHash = card.contentHash});
    }
    if (!deck.cards.empty()) progress.nextCardId = deck.cards.front().id;
    return progress;
  }

  // The caller's progress through the deck's present version (fresh after a content change).
  MustStudyProgress progressOf(const Caller& caller, const Deck& deck) {
    const Json& users = file_->data()["users"];
    const std::string user = toStd(caller.userId);
    const std::string deckId = toStd(deck.header.id);
    // The document is read through a const reference, where indexing a missing key is not allowed,
    // so both levels are tested first.
    if (users.contains(user) && users[user].contains(deckId)) {
      MustStudyProgress stored = MustStudyProgress::fromJson(users[user][deckId]["progress"]);
      // Progress of another version is passed over, not deleted; it stays in the document until
      // storeProgress overwrites it.
      if (stored.contentVersion == deck.header.contentVersion) return stored;
    }
    return freshProgress(deck);
  }

  // Kept in the document; the batch saves the file once at its end.
  void storeProgress(const Caller& caller, const Deck& deck, const MustStudyProgress& progress,
                     const std::set<std::string>& applied) {
    // Indexing creates the user and deck entries when they are missing. Progress and ids are
    // written together, so an event's effect and its id cannot part.
    Json& entry = file_->data()["users"][toStd(caller.userId)][toStd(deck.header.id)];
    entry["progress"] = progress.toJson();
    Json ids = Json::array();
    for (const auto& id : applied) ids.push_back(id);
    entry["appliedEventIds"] = ids;
  }

  // The ids already applied at the deck's present version. Ids of another version are dropped just
  // as progressOf drops that version's progress, so both start over together.
  std::set<std::string> appliedOf(const Caller& caller, const Deck& deck) {
    std::set<std::string> ids;
    const Json& users = file_->data()["users"];
    const std::string user = toStd(caller.userId);
    const std::string deckId = toStd(deck.header.id);
    if (!users.contains(user) || !users[user].contains(deckId)) return ids;
    const Json& entry = users[user][deckId];
    if (entry.value("progress", Json::object()).value("contentVersion", 0) != deck.header.contentVersion) return ids;
    for (const Json& id : entry.value("appliedEventIds", Json::array())) ids.insert(str(id));
    return ids;
  }

  ServerReply bootstrap(const ServerRequest& request, const Caller& caller) {
    const QString subjectId = request.text("subjectId");
    const auto deck = deckOf(subjectId);
    if (!deck) return ServerReply::plain(Json{{"success", false}, {"message", "专题不存在"}});
    const Json& body = request.body;
    // All four values must match before the cards are left out. A field the app did not send reads
    // as null, matches nothing, and so brings the full deck.
    const bool known = body.value("knownContentVersion", Json()) == deck->header.contentVersion &&
                       body.value("knownManifestHash", Json()) == toStd(deck->header.manifestHash) &&
                       body.value("knownCardCount", Json()) == deck->header.cardCount &&
                       body.value("deckId", Json()) == toStd(deck->header.id);
    Json cards = Json::array();
    if (!known) {
      for (const auto& card : deck->cards) cards.push_back(card.toJson());
    }
    return ServerReply::ok(Json{{"deck", deck->header.toJson()},
                                {"contentChanged", !known},
                                {"cards", cards},
                                {"progress", progressOf(caller, *deck).toJson()}});
  }

  // Each event in order: applied once under its id, refused when stale or malformed.
  ServerReply batch(const ServerRequest& request, const Caller& caller) {
    const Json events = request.body.value("events", Json());
    if (!events.is_array()) return ServerReply::refuse(QStringLiteral("缺少学习记录"));
    // Decks built for this request, by subject. Building one means queries and decoding for up to
    // 100 cards, so events of the same subject share it; a subject without a deck is remembered
    // too.
    std::map<QString, std::optional<Deck>> decks;
    Json items = Json::array();
    for (const Json& raw : events) {
      const MustStudyOfflineEvent event = MustStudyOfflineEvent::fromJson(raw);
      // An attempt takes precedence over a state. An event with neither gets an empty deck id and
      // is refused below as an unknown deck.
      const QString deckId = event.attempt ? event.attempt->deckId : event.state ? event.state->deckId : QString();
      const qint64 version = event.attempt ? event.attempt->contentVersion : event.state ? event.state->contentVersion : 0;
      // Each item starts as a failure with no error text; success is set only once the event is
      // applied or found to be applied already.
      Json item{{"clientEventId", toStd(event.id())}, {"success", false}, {"error", nullptr}};
      // Drops the 8 characters of the prefix: "ms-deck-42" gives "42".
      const QString subjectId = deckId.startsWith(QStringLiteral("ms-deck-")) ? deckId.mid(8) : QString();
      if (!decks.count(subjectId)) decks[subjectId] = subjectId.isEmpty() ? std::nullopt : deckOf(subjectId);
      const std::optional<Deck>& deck = decks[subjectId];
      if (!deck) {
        item["error"] = "专题不存在";
      } else if (version != deck->header.contentVersion) {
        item["error"] = "内容已更新";
      } else if (!MustStudyCacheService::isValidEvent(event, deck->header.id)) {
        item["error"] = "学习记录格式错误";
      } else {
        // Read again for each event, because an earlier event of the same batch may just have
        // stored new progress.
        MustStudyProgress progress = progressOf(caller, *deck);
        std::set<std::string> applied = appliedOf(caller, *deck);
        const std::string id = toStd(event.id());
        bool ok = true;
        // An event sent again changes nothing but still succeeds with the current progress, so an
        // app that lost the reply can resend its batch.
        if (!applied.count(id)) {
          if (event.attempt) {
            const auto card = std::find_if(deck->cards.begin(), deck->cards.end(),
                                           [&](const MustStudyCard& c) { return c.id == event.attempt->cardId; });
            // The id is not recorded here and nothing is stored, so the event leaves no trace in
            // the progress.
            if (card == deck->cards.end()) {
              item["error"] = "必背题不存在";
              ok = false;
            } else {
              progress = applyLocalMustStudyAttempt(progress, *card, *event.attempt);
            }
          } else {
            progress = applyLocalMustStudyState(progress, *event.state);
          }
          if (ok) {
            applied.insert(id);
            storeProgress(caller, *deck, progress, applied);
          }
        }
        if (ok) {
          item["success"] = true;
          item[event.attempt ? "attempt" : "state"] = Json{{"progress", progress.toJson()}};
        }
      }
      // One item per event, in the order sent, whatever its outcome.
      items.push_back(std::move(item));
    }
    // Saved before the reply is built, after the changes of all events are in the document.
    file_->save();
    return ServerReply::ok(Json{{"items", items}});
  }

  DevServer& server_;
  AccountStore& accounts_;
  // Layout: "contentVersion", and "users" by user id, then deck id, each entry holding "progress"
  // and "appliedEventIds".
  std::unique_ptr<StateFile> file_;
};

}  // namespace

// The handlers capture the area's address, so the server takes ownership of it before the routes
// are installed.
void installMustStudyRoutes(DevServer& server) { server.keep(std::make_unique<MustStudyArea>(server)).install(); }

}  // namespace pellbrook::devserver
