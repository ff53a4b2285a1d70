import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// One form field of the account pages: an optional label above, a filled
// rounded box with an optional leading icon and trailing items, and the
// field's message below. `value` is what the page model holds; typing hands
// the new text to `edited`.
ColumnLayout {
    id: field
    property string label
    property string hint
    property string icon
    property string value
    property string errorText
    property bool secret: false
    property int inputHints: Qt.ImhNone
    default property alias trailing: trailingRow.data
    signal edited(string text)
    signal accepted()

    spacing: 6

    Label {
        visible: field.label !== ""
        text: field.label
        font.pixelSize: 14
        font.weight: Font.Medium
        color: Theme.onSurface
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 50
        radius: 12
        color: Theme.surfaceContainerHighest
        border.width: input.activeFocus || field.errorText !== "" ? 1.5 : 0
        border.color: field.errorText !== "" ? Theme.error : Theme.primary
        opacity: field.enabled ? 1 : 0.6

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 8
            spacing: 10
            Icon {
                visible: field.icon !== ""
                name: field.icon
                size: 20
                color: Theme.onSurfaceVariant
            }
            TextField {
                id: input
                Layout.fillWidth: true
                Layout.fillHeight: true
                text: field.value
                placeholderText: field.hint
                placeholderTextColor: Theme.onSurfaceVariant
                color: Theme.onSurface
                font.pixelSize: 15
                echoMode: field.secret ? TextInput.Password : TextInput.Normal
                inputMethodHints: field.inputHints
                selectByMouse: true
                background: null
                // The box is the field: no padding of the style's own, text centred.
                leftPadding: 0
                rightPadding: 0
                topPadding: 0
                bottomPadding: 0
                verticalAlignment: TextInput.AlignVCenter
                onTextEdited: field.edited(text)
                onAccepted: field.accepted()
            }
            Row {
                id: trailingRow
                Layout.alignment: Qt.AlignVCenter
                spacing: 4
            }
        }
    }

    Label {
        visible: field.errorText !== ""
        Layout.leftMargin: 14
        text: field.errorText
        font.pixelSize: 12
        color: Theme.error
    }
}
