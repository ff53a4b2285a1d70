import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// One option of the quiz: its key badge and text, drawn by its look
// ("plain", "selected", "right", "wrong"); tappable until the answer is in.
AbstractButton {
    id: control
    property var option: ({})
    property bool submitted: false
    signal picked()
    readonly property var colors: Theme.mustStudy
    readonly property string look: option.look || "plain"
    readonly property color edge: look === "right" ? colors.greenMark
                                : look === "wrong" ? colors.redMark
                                : look === "selected" ? colors.accentMark : colors.border
    readonly property color fill: look === "right" ? colors.greenTint
                                : look === "wrong" ? colors.redTint
                                : look === "selected" ? colors.accentTint : colors.subtleFill

    objectName: "must-study-option-" + option.key
    enabled: !submitted
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: Theme.spacingMedium
    Keys.onReturnPressed: KeyActivation.press(control)
    Keys.onEnterPressed: KeyActivation.press(control)
    onClicked: control.picked()

    Accessible.role: Accessible.Button
    Accessible.name: option.spoken || ""
    background: Rectangle {
        radius: Theme.radiusMedium
        color: control.fill
        border.width: control.look === "plain" ? 1 : 2
        border.color: control.edge
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.withAlpha(control.colors.text, control.down ? 0.08 : (control.hovered ? 0.04 : 0))
        }
        FocusRing { target: control }
    }
    contentItem: RowLayout {
        spacing: Theme.spacingMedium
        // What assistive technology reads for the option.
        Item {
            objectName: "must-study-option-semantics-" + control.option.key
            Accessible.role: Accessible.Button
            Accessible.name: control.option.spoken || ""
            Accessible.checkable: true
            Accessible.checked: control.option.selected || false
            enabled: !control.submitted
            implicitWidth: 29
            implicitHeight: 29
            Layout.alignment: Qt.AlignTop
            Rectangle {
                anchors.fill: parent
                radius: Theme.radiusSmall + 2
                color: control.look === "right" ? control.colors.greenFill
                     : control.look === "wrong" ? control.colors.redFill : "transparent"
                border.width: control.look === "right" || control.look === "wrong" ? 0 : 1
                border.color: control.look === "selected" ? control.colors.accentMark : control.colors.border
                Behavior on color { ColorAnimation { duration: 180 } }
                Label {
                    anchors.centerIn: parent
                    visible: control.look === "plain" || control.look === "selected"
                    text: control.option.key || ""
                    font.pixelSize: Theme.fontSizeBody
                    font.bold: true
                    color: control.look === "selected" ? control.colors.accentInk : control.colors.secondaryInk
                }
                Icon {
                    anchors.centerIn: parent
                    visible: control.look === "right" || control.look === "wrong"
                    name: control.look === "right" ? "check" : "close"
                    size: 18
                    color: control.colors.onFill
                }
            }
        }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: control.option.text || ""
            font.pixelSize: Theme.fontSizeBodyLarge
            color: control.colors.text
        }
    }
}
