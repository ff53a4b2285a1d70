/*
 * Checks how one page message is read into an action, without a host or an event loop. The result
 * depends only on the text, the URL it came from and a HostedExamReaderState, so each case starts
 * from readyState(), changes what it needs and compares the kind and request id that
 * readHostedExamPageMessage returns. A second test looks at the operation carried along with an
 * accepted request.
 */
#include "data/areas/hosted_exam/hosted_exam_message.h"

#include <gtest/gtest.h>

#include <functional>

namespace pellbrook {
namespace hosted_exam_message_test {
namespace {

using Kind = HostedExamPageAction::Kind;

const QString kEntry = QStringLiteral("https://files.test/web-unified/mock-exam/index.html");
const QString kChannel = QStringLiteral("c0ffee00c0ffee00c0ffee00");

// The state after a finished handshake with nothing pending; "old" is the only id already known.
// Fields not set here keep their defaults.
HostedExamReaderState readyState() {
  HostedExamReaderState state;
  state.entryUrl = kEntry;
  state.channel = kChannel;
  state.ready = true;
  state.isKnownRequest = [](const QString& id) { return id == QLatin1String("old"); };
  return state;
}

// The extra text lands behind the operation, inside the outer object, and has to start with a
// comma.
QString request(const QString& requestId, const QString& extra = {}) {
  return QStringLiteral(R"({"protocol":2,"type":"mock-exam:request","channel":"%1","requestId":"%2",)"
                        R"("operation":{"type":"stats","subjectId":"s1"}%3})")
      .arg(kChannel, requestId, extra);
}

const QString kReady = QStringLiteral(R"({"protocol":2,"type":"mock-exam:ready"})");
// Needs kChannel to be initialised first, which holds because both are in this file and kChannel
// stands above.
const QString kExit = QStringLiteral(R"({"protocol":2,"type":"mock-exam:exit","channel":"%1"})").arg(kChannel);

// A message padded with blanks to `length` UTF-16 units.
QString padded(const QString& message, qsizetype length) {
  // Blanks after a JSON value are legal, so padding changes the length and nothing else about the
  // message.
  return message + QString(length - message.size(), QLatin1Char(' '));
}

TEST(HostedExamMessageTest, EachMessageIsReadIntoWhatTheHostDoes) {
  const auto notReady = [](HostedExamReaderState& s) { s.ready = false; };
  const auto none = [](HostedExamReaderState&) {};
  // The 120 units leave room for the rest of the message, which takes 119: 1,499,880 + 119 =
  // 1,499,999 units. Each of these characters is one UTF-16 unit but three bytes in UTF-8, about
  // 4.5 million bytes in all, so a limit of 1,500,000 counted in bytes would refuse it.
  const QString hanzi(1'500'000 - 120, QChar(0x4e2d));
  const QString largest = QStringLiteral(R"({"protocol":2,"type":"mock-exam:request","channel":"%1","requestId":"big",)"
                                         R"("operation":{"pad":"%2"}})")
                              .arg(kChannel, hanzi);
  // Puts 300 nested arrays in front of the operation's own keys. The brackets balance and the text
  // is valid JSON, so depth is the only ground for ignoring it.
  const QString deep = request(QStringLiteral("deep")).replace(
      QStringLiteral(R"("operation":{)"), QStringLiteral(R"("operation":{"x":)") + QString(300, QLatin1Char('[')) +
                                              QString(300, QLatin1Char(']')) + QLatin1Char(','));
  struct Case {
    const char* what;
    QString message;
    std::function<void(HostedExamReaderState&)> change;
    Kind kind;
    // Empty for every kind but RunRequest and AnswerBusy, the two that have a request to answer.
    QString requestId;
    QString url = kEntry;
  };
  // Each refused message is meant to break one rule only. The one without protocol carries an x so
  // that it still has two keys, like a proper ready message. An operation of null is accepted
  // because the key is there; leaving the key out is not. With 15 pending a request still runs,
  // with 16 it is answered as busy, but a known id is ignored even then, so that check comes
  // before the busy one.
  const Case cases[] = {
      {"a ready message", kReady, notReady, Kind::Handshake, {}},
      {"protocol 2.0", QStringLiteral(R"({"protocol":2.0,"type":"mock-exam:ready"})"), notReady, Kind::Handshake, {}},
      {"a ready message with a third key", QStringLiteral(R"({"protocol":2,"type":"mock-exam:ready","x":1})"), notReady,
       Kind::Ignore, {}},
      {"a second ready message", kReady, none, Kind::Ignore, {}},
      {"a ready message while handshaking", kReady,
       [](HostedExamReaderState& s) {
         // Cleared as well, because a ready page ignores the message anyway and the handshaking
         // flag would go untested.
         s.ready = false;
         s.handshaking = true;
       },
       Kind::Ignore, {}},
      {"protocol as text", QStringLiteral(R"({"protocol":"2","type":"mock-exam:ready"})"), notReady, Kind::Ignore, {}},
      {"protocol 3", QStringLiteral(R"({"protocol":3,"type":"mock-exam:ready"})"), notReady, Kind::Ignore, {}},
      {"no protocol", QStringLiteral(R"({"type":"mock-exam:ready","x":2})"), notReady, Kind::Ignore, {}},
      {"another URL", kReady, notReady, Kind::Ignore, {}, kEntry + QLatin1Char('#')},
      {"a document without a channel", kReady,
       [](HostedExamReaderState& s) {
         // Cleared so that the empty channel alone is what stops the handshake.
         s.ready = false;
         s.channel.clear();
       },
       Kind::Ignore, {}},
      {"a disposed host", request(QStringLiteral("r1")), [](HostedExamReaderState& s) { s.disposed = true; },
       Kind::Ignore, {}},
      {"not JSON", QStringLiteral("{\"protocol\":2,"), notReady, Kind::Ignore, {}},
      {"an array", QStringLiteral("[2]"), notReady, Kind::Ignore, {}},
      {"the longest message", padded(kReady, kHostedExamMessageMax), notReady, Kind::Handshake, {}},
      {"one unit too long", padded(kReady, kHostedExamMessageMax + 1), notReady, Kind::Ignore, {}},
      {"the longest message in three-byte characters", largest, none, Kind::RunRequest, QStringLiteral("big")},
      {"nesting beyond the parser's depth", deep, none, Kind::Ignore, {}},
      {"an exit", kExit, none, Kind::Exit, {}},
      {"an exit before the handshake", kExit, notReady, Kind::Ignore, {}},
      {"an exit with a fourth key",
       QStringLiteral(R"({"protocol":2,"type":"mock-exam:exit","channel":"%1","x":1})").arg(kChannel), none,
       Kind::Ignore, {}},
      {"an exit over another channel",
       QStringLiteral(R"({"protocol":2,"type":"mock-exam:exit","channel":"%1"})").arg(kChannel + 'x'), none,
       Kind::Ignore, {}},
      {"a request", request(QStringLiteral("r1")), none, Kind::RunRequest, QStringLiteral("r1")},
      {"a request with a null operation",
       QStringLiteral(R"({"protocol":2,"type":"mock-exam:request","channel":"%1","requestId":"r1","operation":null})")
           .arg(kChannel),
       none, Kind::RunRequest, QStringLiteral("r1")},
      {"a request before the handshake", request(QStringLiteral("r1")), notReady, Kind::Ignore, {}},
      {"a request with an extra key", request(QStringLiteral("r1"), QStringLiteral(R"(,"x":1)")), none, Kind::Ignore,
       {}},
      {"a request without operation",
       QStringLiteral(R"({"protocol":2,"type":"mock-exam:request","channel":"%1","requestId":"r1"})").arg(kChannel),
       none, Kind::Ignore, {}},
      {"a request without channel",
       QStringLiteral(R"({"protocol":2,"type":"mock-exam:request","requestId":"r1","operation":{}})"), none,
       Kind::Ignore, {}},
      {"another type",
       QStringLiteral(R"({"protocol":2,"type":"mock-exam:other","channel":"%1","requestId":"r1","operation":{}})")
           .arg(kChannel),
       none, Kind::Ignore, {}},
      {"a request id of 128", request(QString(128, QLatin1Char('i'))), none, Kind::RunRequest,
       QString(128, QLatin1Char('i'))},
      {"a request id of 129", request(QString(129, QLatin1Char('i'))), none, Kind::Ignore, {}},
      {"a request id with a blank", request(QStringLiteral(" r1")), none, Kind::Ignore, {}},
      {"a known request id", request(QStringLiteral("old")), none, Kind::Ignore, {}},
      {"a 16th request", request(QStringLiteral("r16")), [](HostedExamReaderState& s) { s.pendingCount = 15; },
       Kind::RunRequest, QStringLiteral("r16")},
      {"a 17th request", request(QStringLiteral("r17")), [](HostedExamReaderState& s) { s.pendingCount = 16; },
       Kind::AnswerBusy, QStringLiteral("r17")},
      {"a known request id while busy", request(QStringLiteral("old")),
       [](HostedExamReaderState& s) { s.pendingCount = 16; }, Kind::Ignore, {}},
  };
  for (const auto& c : cases) {
    // Built anew for each case, so a change made for one row cannot leak into the next.
    HostedExamReaderState state = readyState();
    c.change(state);
    const HostedExamPageAction action = readHostedExamPageMessage(c.message, c.url, state);
    EXPECT_EQ(action.kind, c.kind) << c.what;
    EXPECT_EQ(action.requestId, c.requestId) << c.what;
  }
}

TEST(HostedExamMessageTest, ARequestCarriesItsOperationAsSent) {
  const HostedExamPageAction action = readHostedExamPageMessage(request(QStringLiteral("r1")), kEntry, readyState());
  ASSERT_EQ(action.kind, Kind::RunRequest);
  // Comparing the text also pins the order of the keys: type stays ahead of subjectId, as sent,
  // where sorting would swap them.
  EXPECT_EQ(action.operation.dump(), R"({"type":"stats","subjectId":"s1"})");
}

}  // namespace
}  // namespace hosted_exam_message_test
}  // namespace pellbrook
