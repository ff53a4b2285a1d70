// A message of the hosted mock-exam page, read as its host reads it, and the
// operation it carries turned into its server call: whatever the page sends,
// the app calls only paths under /v2/ of the table's shape, and every text it
// places in a page script stays one script string.
#include "fuzz_target.h"

#include "core/json/json_input.h"
#include "data/areas/hosted_exam/hosted_exam_message.h"
#include "data/areas/hosted_exam/hosted_exam_protocol.h"
#include "data/areas/hosted_exam/hosted_exam_scripts.h"

using namespace pellbrook;

namespace {

// Passed both as the expected entry and as the message's source, so the two agree and only the
// text varies.
const QString kEntry = QStringLiteral("https://files.fuzz/web-unified/mock-exam/index.html");
const QString kChannel = QStringLiteral("fuzz-channel-0123456789");

void checkRequest(const HostedExamRequest& request, const Json& operation) {
  PELLBROOK_FUZZ_CHECK(request.path.startsWith(QLatin1String("/v2/")));
  for (const char c : {'#', '\\', '\r', '\n'}) PELLBROOK_FUZZ_CHECK(!request.path.contains(QLatin1Char(c)));
  // The query is cut off first, so dots in parameters are not judged; "/v2/a?x=.." yields "", "v2"
  // and "a".
  for (const auto& segment : request.path.section(QLatin1Char('?'), 0, 0).split(QLatin1Char('/'))) {
    PELLBROOK_FUZZ_CHECK(segment != QLatin1String(".") && segment != QLatin1String(".."));
  }
  if (request.method == QLatin1String("GET")) {
    PELLBROOK_FUZZ_CHECK(request.body.is_null());
  } else {
    PELLBROOK_FUZZ_CHECK(request.method == QLatin1String("POST"));
    PELLBROOK_FUZZ_CHECK(!request.path.contains(QLatin1Char('?')));
    PELLBROOK_FUZZ_CHECK(request.body.is_object());
  }
  // Equality of two booleans: a key missing from a "start" fails, and so does a key on another
  // operation.
  PELLBROOK_FUZZ_CHECK(request.idempotencyKey.has_value() == (examField(operation, "type") == "start"));
}

// A refusal must carry this one reason with status 0; another exception type escapes and ends the
// run. Failed checks abort rather than throw, so the catch cannot hide them.
void mapOperation(const Json& operation) {
  try {
    checkRequest(hostedExamRequest(operation), operation);
  } catch (const HostedExamFault& fault) {
    PELLBROOK_FUZZ_CHECK(fault.reason() == QLatin1String("invalid_bridge_request") && fault.status() == 0);
  }
}

void checkScriptLiteral(const QString& text) {
  const std::string utf8 = text.toStdString();
  const QString literal = pageScriptLiteral(Json(utf8));
  // A raw "<" could begin "</script>" and end the surrounding element early; U+2028 and U+2029
  // count as line ends in older JavaScript.
  PELLBROOK_FUZZ_CHECK(!literal.contains(QLatin1Char('<')));
  PELLBROOK_FUZZ_CHECK(!literal.contains(QChar(0x2028)) && !literal.contains(QChar(0x2029)));
  // Reading the literal back as JSON shows that escaping changed the spelling but not the text.
  const auto back = tryParseJson(literal.toStdString(), json_limits::kStored);
  PELLBROOK_FUZZ_CHECK(back && back->is_string() && back->get<std::string>() == utf8);
}

}  // namespace

PELLBROOK_FUZZ_TARGET(hosted_exam_message)(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString text = QString::fromUtf8(bytes);
  checkScriptLiteral(text);

  // The same text is read before and after the handshake, as the reader's answer depends on that
  // state.
  for (const bool ready : {false, true}) {
    HostedExamReaderState state;
    state.entryUrl = kEntry;
    state.channel = kChannel;
    state.ready = ready;
    state.pendingCount = ready ? 15 : 0;
    // Stands in for an id already in use: a message repeating "known" must be neither run nor
    // answered as busy.
    state.isKnownRequest = [](const QString& id) { return id == QLatin1String("known"); };
    const HostedExamPageAction action = readHostedExamPageMessage(text, kEntry, state);
    using Kind = HostedExamPageAction::Kind;
    if (!ready) PELLBROOK_FUZZ_CHECK(action.kind == Kind::Ignore || action.kind == Kind::Handshake);
    if (ready) PELLBROOK_FUZZ_CHECK(action.kind != Kind::Handshake);
    if (action.kind == Kind::RunRequest || action.kind == Kind::AnswerBusy) {
      // An accepted id must come through examText unchanged.
      PELLBROOK_FUZZ_CHECK(examText(action.requestId) == action.requestId);
      PELLBROOK_FUZZ_CHECK(action.requestId != QLatin1String("known"));
    }
    if (action.kind == Kind::RunRequest) mapOperation(action.operation);
  }
  // The operation on its own, for inputs that skip the envelope.
  if (const auto operation = readBoundedPageMessage(text, kHostedExamMessageMax)) mapOperation(*operation);
  return 0;
}
