import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// Shows `content` only once the agreement is accepted; before that an empty
// page under a barrier with a spinner (while the flag is read) or the
// agreement dialog. The content is not built before acceptance.
Item {
    id: gate
    objectName: "privacyAgreementGate"
    property Component content

    PrivacyAgreementGateModel { id: model }

    Loader {
        anchors.fill: parent
        active: model.accepted
        sourceComponent: gate.content
    }

    Rectangle {
        anchors.fill: parent
        visible: !model.accepted
        color: Theme.surface

        Rectangle {
            anchors.fill: parent
            color: "#99000000"
            MouseArea { anchors.fill: parent; hoverEnabled: true }  // a modal barrier
        }
        BusyIndicator {
            anchors.centerIn: parent
            running: model.loading && !model.showDialog
            visible: running
        }
        PrivacyAgreementDialog {
            anchors.centerIn: parent
            width: Math.min(parent.width - 32, 560)
            visible: model.showDialog
            onAccepted: model.accept()
            onDeclined: model.decline()
            onOpenDocument: (title, url) => model.openDocument(title, url)
            agreementUrl: model.agreementUrl
            privacyUrl: model.privacyUrl
        }
    }
}
