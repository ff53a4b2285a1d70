import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Pellbrook

// What the kit's buttons (FilledButton, OutlinedButton, TextButton) show: an
// optional icon before the button's text, both in `color`, the text cut to the
// room the button has; while `busy` a spinner stands in for them, and the
// button keeps its size. Dimmed while the button is disabled.
Item {
    id: content
    required property T.AbstractButton button
    property string iconName
    property color color
    property bool busy: false
    property real spacing: Theme.spacingTiny
    property real spinnerSize: 22
    // The opacity of the icon and text while the button is disabled.
    property real disabledOpacity: 0.45

    readonly property real iconRoom: iconName !== "" ? 18 + row.spacing : 0
    // From the label's own width: the row's may be cut to fit the button.
    implicitWidth: label.implicitWidth + iconRoom
    implicitHeight: row.implicitHeight

    Row {
        id: row
        anchors.centerIn: parent
        spacing: content.spacing
        opacity: content.busy ? 0 : (content.button.enabled ? 1 : content.disabledOpacity)
        Icon {
            visible: content.iconName !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: content.iconName
            size: 18
            color: content.color
        }
        Label {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, content.button.availableWidth - content.iconRoom)
            text: content.button.text
            font: content.button.font
            color: content.color
            elide: Text.ElideRight
        }
    }
    Spinner {
        anchors.centerIn: parent
        size: content.spinnerSize
        color: content.color
        running: content.busy
    }
}
