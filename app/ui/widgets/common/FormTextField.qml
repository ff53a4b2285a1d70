import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// One form field: an optional label above, a filled box with an optional
// leading icon and trailing items (a code button), and the field's message
// below. Bind `text` to what the view-model holds; typing hands the new text
// to `edited`, Enter to `accepted`. The box's edge turns the accent colour
// (two pixels) while it has the focus, the failure colour with a message.
ColumnLayout {
    id: field
    property string label
    property string iconName
    property alias text: input.text
    property alias placeholderText: input.placeholderText
    property alias readOnly: input.readOnly
    property alias validator: input.validator
    property alias maximumLength: input.maximumLength
    property alias inputMethodHints: input.inputMethodHints
    property alias input: input
    property bool password: false
    property string errorText
    default property alias trailing: trailingRow.data
    signal edited(string text)
    signal accepted()

    spacing: Theme.spacingTiny + 2

    Label {
        visible: field.label !== ""
        text: field.label
        font.pixelSize: Theme.fontSizeBody
        font.weight: Font.Medium
        color: Theme.onSurface
    }

    Rectangle {
        id: box
        Layout.fillWidth: true
        implicitHeight: 50
        radius: Theme.radiusMedium
        color: field.readOnly ? Theme.surfaceContainerHigh : Theme.surfaceContainerLow
        border.width: input.activeFocus || field.errorText !== "" ? 2 : 1
        border.color: field.errorText !== "" ? Theme.failure
                                              : (input.activeFocus ? Theme.focusRing : Theme.outline)
        opacity: field.enabled ? 1 : 0.6

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.spacingMedium + 2
            anchors.rightMargin: Theme.spacingSmall
            spacing: Theme.spacingSmall + 2
            Icon {
                visible: field.iconName !== ""
                name: field.iconName
                size: 20
                color: field.errorText !== "" ? Theme.failure : Theme.onSurfaceVariant
            }
            TextField {
                id: input
                objectName: "field-" + field.label
                Layout.fillWidth: true
                Layout.fillHeight: true
                placeholderTextColor: Theme.onSurfaceVariant
                color: field.readOnly ? Theme.onSurfaceVariant : Theme.onSurface
                font.pixelSize: Theme.fontSizeBodyLarge
                echoMode: field.password ? TextInput.Password : TextInput.Normal
                selectByMouse: true
                activeFocusOnTab: !field.readOnly
                background: null
                // The box is the field: no padding of the style's own, text centred.
                leftPadding: 0
                rightPadding: 0
                topPadding: 0
                bottomPadding: 0
                verticalAlignment: TextInput.AlignVCenter
                Accessible.name: field.label !== "" ? field.label : field.placeholderText
                onTextEdited: field.edited(text)
                onAccepted: field.accepted()
            }
            Row {
                id: trailingRow
                Layout.alignment: Qt.AlignVCenter
                spacing: Theme.spacingTiny
            }
        }
    }

    Label {
        objectName: "fieldError"
        Layout.fillWidth: true
        Layout.leftMargin: Theme.spacingMedium + 2
        visible: field.errorText !== ""
        text: field.errorText
        font.pixelSize: Theme.fontSizeCaption
        color: Theme.failure
        wrapMode: Text.Wrap
    }
}
