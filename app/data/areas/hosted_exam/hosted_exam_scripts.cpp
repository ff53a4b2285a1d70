#include "data/areas/hosted_exam/hosted_exam_scripts.h"

namespace pellbrook {

namespace {

// Defines the page's way to the app where the native channel exists.
const QString kDefinePellbrookExam = QStringLiteral(
    "if(window.chrome&&window.chrome.webview){window.PellbrookExam={postMessage:function(value){"
    "window.chrome.webview.postMessage(value);}};}");

// The start every page script shares: only the entry document's top frame runs it.
QString entryGuard(const QString& entryUrl) {
  return QStringLiteral("if(window===window.top&&window.location.href===") + pageScriptLiteral(Json(toStd(entryUrl)));
}

}  // namespace

QString hostedExamDocumentCreationScript() { return kDefinePellbrookExam; }

QString hostedExamReadyScript(const QString& entryUrl) {
  return QStringLiteral("if (window===window.top&&window.location.href===") +
         pageScriptLiteral(Json(toStd(entryUrl))) + QStringLiteral(") {") + kDefinePellbrookExam +
         QStringLiteral("if(window.initializeMockExamV2&&window.PellbrookExam){window.PellbrookExam.postMessage("
                        "JSON.stringify({protocol:2,type:\"mock-exam:ready\"}));}true;}");
}

QString hostedExamInitialiseScript(const QString& entryUrl, const QString& channel, const Json& init) {
  return entryGuard(entryUrl) + QStringLiteral("&&window.initializeMockExamV2){window.__mockExamNativeChannel=") +
         pageScriptLiteral(Json(toStd(channel))) + QStringLiteral(";window.initializeMockExamV2(") +
         pageScriptLiteral(init) + QStringLiteral(");}true;");
}

QString hostedExamDeliverScript(const QString& entryUrl, const QString& channel, const Json& message) {
  // The page receives a text and parses it itself.
  const Json text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  return entryGuard(entryUrl) + QStringLiteral("&&window.__mockExamNativeChannel===") +
         pageScriptLiteral(Json(toStd(channel))) + QStringLiteral("&&window.receiveMockExamV2){window.receiveMockExamV2(") +
         pageScriptLiteral(text) + QStringLiteral(");}true;");
}

}  // namespace pellbrook
