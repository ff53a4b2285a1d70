import QtQuick
import QtQuick.Controls
import Pellbrook

// Blank while the start-up runs; after a failure, the retry button.
Rectangle {
    objectName: "desktopStartup"
    color: Theme.startupBackground

    FilledButton {
        objectName: "startupRetryButton"
        anchors.centerIn: parent
        visible: StartupHost.startupFailed
        fillColor: Theme.startupAccent
        textColor: Theme.startupOnAccent
        iconName: "refresh"
        text: "启动失败，点击重试"
        font.pixelSize: 15
        onClicked: StartupHost.retry()
    }
}
