import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellbrook

// Blank while the start-up runs; after a failure, the retry button.
Rectangle {
    objectName: "desktopStartup"
    color: "#F7F3EF"

    FilledButton {
        objectName: "startupRetryButton"
        anchors.centerIn: parent
        visible: StartupHost.startupFailed
        fillColor: "#6750A4"
        leftPadding: 24; rightPadding: 24; topPadding: 12; bottomPadding: 12
        contentItem: RowLayout {
            spacing: 8
            Icon { name: "refresh"; size: 18; color: "white" }
            Label { text: "启动失败，点击重试"; color: "white"; font.pixelSize: 15 }
        }
        onClicked: StartupHost.retry()
    }
}
