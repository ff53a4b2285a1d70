import QtQuick
import QtQuick.Controls
import Pellbrook

// A short message at the bottom of its parent. A new message replaces the one
// shown now; each stays for `duration` ms (4 s unless the caller says).
Popup {
    id: bar
    bottomMargin: 16                 // Popup's own margin; also places the bar
    property int defaultDuration: 4000
    property alias text: label.text

    function show(message, duration) {
        label.text = message
        hideTimer.interval = duration === undefined ? defaultDuration : duration
        if (!opened) open()
        hideTimer.restart()
    }
    function hideCurrent() { hideTimer.stop(); close() }

    objectName: "snack-bar"
    closePolicy: Popup.NoAutoClose
    modal: false
    focus: false
    padding: 14
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height - bottomMargin : 0
    width: parent ? Math.min(560, parent.width - 32) : 320
    background: Rectangle {
        radius: Theme.cornerRadius
        color: Theme.snackBarBackground
    }
    contentItem: Text {
        id: label
        color: Theme.snackBarForeground
        font.pixelSize: Theme.snackBarFontSize
        wrapMode: Text.Wrap
    }
    Timer { id: hideTimer; interval: bar.defaultDuration; onTriggered: bar.close() }
}
