#pragma once

// The scripts the app runs in the mock-exam page. Every value placed in one
// goes through pageScriptLiteral, so no page text can end the script early.
#include <QString>

#include "core/json/json.h"
#include "core/platform/web_view/page_bridge_text.h"

namespace pellbrook {

// Added to the web view for every new document: defines window.PellbrookExam,
// whose postMessage forwards a text to the native message channel.
QString hostedExamDocumentCreationScript();
// Posts "mock-exam:ready" once the entry page offers initializeMockExamV2.
QString hostedExamReadyScript(const QString& entryUrl);
// Hands the page its channel and context (`init`), once per document.
QString hostedExamInitialiseScript(const QString& entryUrl, const QString& channel, const Json& init);
// Delivers one app message as a JSON text while the page still holds `channel`.
QString hostedExamDeliverScript(const QString& entryUrl, const QString& channel, const Json& message);

}  // namespace pellbrook
