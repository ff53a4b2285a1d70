import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// Covers its content with a progress card, taking all input, until the
// question bank is prepared and the subject restored.
Item {
    id: gate
    objectName: "dataInitializationGate"
    default property alias content: holder.data
    readonly property bool ready: model.ready
    property AppRouter router

    DataInitializationGateModel {
        id: model
        router: gate.router
    }

    Item {
        id: holder
        anchors.fill: parent
        enabled: model.ready  // no pointer, keys or focus until ready
        // Not drawn while the wait is short: an ordinary start shows the shell
        // once, filled, instead of its empty values first.
        visible: model.ready || model.coverShown
        Accessible.ignored: !model.ready
    }

    // The barrier and its card exist only while they are shown: built once
    // the wait has lasted a moment (an ordinary start never builds them),
    // released once the gate opens.
    Loader {
        anchors.fill: parent
        active: model.coverShown
        sourceComponent: Component {
            Rectangle {
                anchors.fill: parent
                color: Theme.preparationBarrier
                MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons }

                Flickable {
                    anchors.fill: parent
                    anchors.margins: 24
                    contentHeight: Math.max(height, card.implicitHeight)
                    clip: true
                    InitializationProgressCard {
                        id: card
                        width: Math.min(parent.width, 440)
                        anchors.centerIn: parent
                        failed: model.status === "error"
                        stageText: model.stageText
                        finishedSteps: model.finishedSteps
                        failureTitle: model.headline
                        failureText: model.errorText
                        retryText: model.retryText
                        canSetAside: model.canSetAside
                        busy: model.busy
                        onRetry: model.retry()
                        onSetAside: model.setAsideUserData()
                    }
                }
            }
        }
    }
}
