import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// A short message at the bottom of its parent. A new message replaces the one
// shown now; each stays for `duration` ms (4 s unless the caller says). An
// information is the accent colour with an "i"; a failure the pale error tone
// with an error mark and edge. It never covers the control the user last
// pressed or activated by key: then it stands just above (or below) it.
Popup {
    id: bar
    // Space between the bar and the bottom of its parent (Popup already has a final bottomMargin).
    property int bottomSpacing: 16
    property int defaultDuration: 4000
    property bool failure: false
    property alias text: label.text

    function show(message, duration, isFailure) {
        label.text = message
        bar.failure = isFailure === true
        placement.captureCause()
        hideTimer.interval = duration === undefined ? defaultDuration : duration
        if (!opened) open()
        hideTimer.restart()
    }
    function hideCurrent() { hideTimer.stop(); close() }

    SnackBarPlacement {
        id: placement
        area: bar.parent
        barSize: Qt.size(bar.width, bar.height)
        bottomSpacing: bar.bottomSpacing
    }

    objectName: "snack-bar"
    closePolicy: Popup.NoAutoClose
    modal: false
    focus: false
    padding: 14
    leftPadding: 16
    x: placement.position.x
    y: placement.position.y
    width: parent ? Math.min(560, parent.width - 32) : 320
    background: Rectangle {
        radius: Theme.cornerRadius
        color: bar.failure ? Theme.failureSnackBackground : Theme.snackBarBackground
        border.width: bar.failure ? 1 : 0
        border.color: Theme.failure
        Rectangle {
            visible: bar.failure
            width: 4
            height: parent.height - 2 * parent.radius
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.failure
        }
    }
    contentItem: RowLayout {
        spacing: Theme.spacingMedium
        Icon {
            objectName: "snack-bar-icon"
            Layout.alignment: Qt.AlignTop
            name: bar.failure ? "error_outline" : "info_outline"
            size: 20
            color: label.color
        }
        Text {
            id: label
            Layout.fillWidth: true
            color: bar.failure ? Theme.failureSnackForeground : Theme.snackBarForeground
            font.pixelSize: Theme.snackBarFontSize
            wrapMode: Text.Wrap
        }
    }
    Timer { id: hideTimer; interval: bar.defaultDuration; onTriggered: bar.close() }
}
