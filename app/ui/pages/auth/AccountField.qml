import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// One labelled form field with its icon and the message of its rule below.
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
    signal edited(string text)
    signal accepted()

    spacing: 4

    Label {
        visible: field.label !== ""
        text: field.label
        font.pixelSize: 13
        font.bold: true
        color: Theme.onSurfaceVariant
    }

    TextField {
        id: input
        Layout.fillWidth: true
        objectName: "field-" + field.label
        echoMode: field.password ? TextInput.Password : TextInput.Normal
        leftPadding: field.iconName !== "" ? 44 : 14
        // The style pads for an underline; in a box the text sits in the middle.
        topPadding: 12
        bottomPadding: 12
        verticalAlignment: TextInput.AlignVCenter
        selectByMouse: true
        color: field.readOnly ? Theme.onSurfaceVariant : Theme.onSurface
        background: Rectangle {
            radius: Theme.cornerRadius
            color: field.readOnly ? Theme.surfaceContainerHigh : Theme.surfaceContainerLow
            border.width: input.activeFocus ? 2 : 1
            border.color: field.errorText !== "" ? Theme.error
                                                  : (input.activeFocus ? Theme.primary : Theme.outlineVariant)
        }
        Icon {
            visible: field.iconName !== ""
            name: field.iconName
            size: 20
            color: field.errorText !== "" ? Theme.error : Theme.onSurfaceVariant
            anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
        }
        onTextEdited: field.edited(text)
        onAccepted: field.accepted()
    }

    Label {
        objectName: "fieldError"
        visible: field.errorText !== ""
        text: field.errorText
        color: Theme.error
        font.pixelSize: 12
    }
}
