/*
 * Decides what a message from the hosted page asks for, without carrying it out: the result is an
 * action, and an empty one means the message is dropped. The page's URL and the protocol are
 * checked first, then the handshake, and only after that the channel, exit and requests. The state
 * is only read, so the caller has to keep it up to date.
 */
#include "data/areas/hosted_exam/hosted_exam_message.h"

#include "data/areas/hosted_exam/hosted_exam_protocol.h"
#include "core/platform/web_view/page_bridge_text.h"

namespace pellbrook {

namespace {

using Kind = HostedExamPageAction::Kind;

bool isProtocolTwo(const Json& value) { return value.is_number() && value.get<double>() == 2.0; }

HostedExamPageAction readRequest(const Json& message, const HostedExamReaderState& state) {
  try {
    examKeys(message, {"protocol", "type", "channel", "requestId", "operation"});
    if (examField(message, "type") != "mock-exam:request") return {};
    const QString requestId = examText(examField(message, "requestId"), kExamTextMax);
    // A missing operation drops the message, while one that is present but null is passed on.
    if (!message.contains("operation")) return {};
    // No second answer to an id, and a refused one is not remembered.
    if (state.isKnownRequest && state.isKnownRequest(requestId)) return {};
    // At the limit the id is handed back for a busy answer. Known ids were dropped above, so a
    // repeat gets none.
    if (state.pendingCount >= kHostedExamMaxPending) return {Kind::AnswerBusy, requestId, Json()};
    return {Kind::RunRequest, requestId, examField(message, "operation")};
  } catch (const HostedExamFault&) {
    return {};
  }
}

HostedExamPageAction read(const QString& text, const QString& currentUrl, const HostedExamReaderState& state) {
  // Without this test an empty channel in a message could match a channel not yet set.
  if (state.disposed || currentUrl != state.entryUrl || state.channel.isEmpty()) return {};
  const auto parsed = readBoundedPageMessage(text, kHostedExamMessageMax);
  if (!parsed || !parsed->is_object()) return {};
  const Json& message = *parsed;
  if (!isProtocolTwo(examField(message, "protocol"))) return {};
  const Json& type = examField(message, "type");
  if (type == "mock-exam:ready") {
    // Only protocol and type may be present, and a repeat during or after the handshake is
    // ignored.
    const bool fresh = message.size() == 2 && !state.ready && !state.handshaking;
    return fresh ? HostedExamPageAction{Kind::Handshake, {}, Json()} : HostedExamPageAction{};
  }
  // Everything else comes after the handshake, over the document's channel.
  const Json& channel = examField(message, "channel");
  if (!state.ready || !channel.is_string() || toQString(channel.get_ref<const std::string&>()) != state.channel) {
    return {};
  }
  if (type == "mock-exam:exit") {
    // The three fields are protocol, type and channel.
    return message.size() == 3 ? HostedExamPageAction{Kind::Exit, {}, Json()} : HostedExamPageAction{};
  }
  return readRequest(message, state);
}

}  // namespace

HostedExamPageAction readHostedExamPageMessage(const QString& message, const QString& currentUrl,
                                           const HostedExamReaderState& state) noexcept {
  // The function is noexcept, so an exception that got out would end the process.
  try {
    return read(message, currentUrl, state);
  } catch (...) {
    // Only an exhausted allocator gets here; the message is dropped like any bad one.
    return {};
  }
}

}  // namespace pellbrook
