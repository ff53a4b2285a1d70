import QtQuick
import QtQuick.Controls
import Pellbrook

// Shows `content` only once the agreement is accepted; before that the gate's
// own navigator (an empty page, then any agreement document opened from the
// dialog) under a barrier with a spinner (while the flag is read) or the
// agreement dialog. The content is not built before acceptance; the dialog and
// the document page are built only when first shown (most starts find the
// agreement accepted and never show them).
Item {
    id: gate
    objectName: "privacyAgreementGate"
    property Component content
    // The page that shows an agreement document: a page of the app, which the
    // app root names (the gate builds none itself).
    property url documentPage

    PrivacyAgreementGateModel {
        id: model
        onDocumentRequested: (title, url) => documents.push(gate.documentPage, {
            arguments: { url: url.toString(), title: title },
            closeAction: () => gate.closeDocument()
        })
    }

    Connections {
        target: model
        function onChanged() { if (model.showDialog) dialog.active = true }
    }

    function closeDocument() {
        documents.pop()
        model.documentClosed()
    }

    Loader {
        anchors.fill: parent
        active: model.accepted
        sourceComponent: gate.content
    }

    Item {
        anchors.fill: parent
        visible: !model.accepted

        StackView {
            id: documents
            objectName: "privacyGateNavigator"
            anchors.fill: parent
            initialItem: Rectangle { color: Theme.surface }
            pushEnter: Transition {
                ParallelAnimation {
                    NumberAnimation {
                        property: "x"; from: documents.width * PageTransitions.slideFraction; to: 0
                        duration: PageTransitions.reducedMotion ? 0 : PageTransitions.duration; easing.type: Easing.OutCubic
                    }
                    NumberAnimation {
                        property: "opacity"; from: PageTransitions.startOpacity; to: 1
                        duration: PageTransitions.reducedMotion ? 0 : PageTransitions.duration; easing.type: Easing.OutCubic
                    }
                }
            }
            pushExit: Transition { PauseAnimation { duration: PageTransitions.reducedMotion ? 0 : PageTransitions.duration } }
            popEnter: Transition { PauseAnimation { duration: 0 } }
            popExit: Transition { NumberAnimation { property: "opacity"; to: 0; duration: 0 } }
        }
        Rectangle {
            anchors.fill: parent
            visible: model.status === "loading" || model.showDialog
            color: Theme.agreementBarrier
            MouseArea { anchors.fill: parent; hoverEnabled: true }  // a modal barrier
        }
        Spinner {
            anchors.centerIn: parent
            running: model.status === "loading" && !model.showDialog
        }
        Loader {
            id: dialog
            anchors.centerIn: parent
            width: Math.min(parent.width - 32, 560)
            // Built when first shown, then kept (hidden while a document is
            // open); named by its file, so that a start after acceptance never
            // loads its types.
            active: false
            visible: model.showDialog
            source: "PrivacyAgreementDialog.qml"
        }
        Connections {
            target: dialog.item
            function onAccepted() { model.accept() }
            function onDeclined() { model.decline() }
            function onOpenDocument(title, url) { model.openDocument(title, url) }
        }
    }
}
