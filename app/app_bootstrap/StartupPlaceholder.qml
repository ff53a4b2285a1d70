import QtQuick
import QtQuick.Controls
import Pellbrook

// Blank while the start-up runs; after a failure, the retry button (built
// only then: its text and icon would load fonts before the first frame).
Rectangle {
    objectName: "desktopStartup"
    color: Theme.startupBackground

    Loader {
        anchors.centerIn: parent
        active: StartupHost.startupFailed
        sourceComponent: Component {
            FilledButton {
                objectName: "startupRetryButton"
                fillColor: Theme.startupAccent
                textColor: Theme.startupOnAccent
                iconName: "refresh"
                text: "启动失败，点击重试"
                font.pixelSize: 15
                onClicked: StartupHost.retry()
            }
        }
    }
}
