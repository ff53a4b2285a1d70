import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// One option of a mock-exam question: its square and its text; a chosen one
// is edged and tinted in the accent with a check in its square. In the Tab
// order; Enter and Space choose it. A screen reader names it by `spokenName`
// (its key and text) and says whether it is chosen.
AbstractButton {
    id: control
    property string optionHtml
    property bool chosen: false
    property string spokenName

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: Theme.spacingMedium
    Accessible.role: Accessible.CheckBox
    Accessible.name: spokenName
    Accessible.checkable: true
    Accessible.checked: chosen
    Keys.onReturnPressed: KeyActivation.press(control)
    Keys.onEnterPressed: KeyActivation.press(control)

    background: Rectangle {
        radius: Theme.radiusMedium
        color: control.chosen ? Theme.primaryContainer
                              : Theme.withAlpha(Theme.onSurface, control.down ? 0.10 : (control.hovered ? 0.04 : 0))
        border.width: control.chosen ? 2 : 1
        border.color: control.chosen ? Theme.accent : Theme.outlineVariant
        FocusRing { target: control }
    }

    contentItem: RowLayout {
        spacing: Theme.spacingMedium
        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 24
            implicitHeight: 24
            radius: Theme.radiusSmall
            color: control.chosen ? Theme.accent : "transparent"
            border.width: control.chosen ? 0 : 1
            border.color: Theme.outline
            Icon {
                anchors.centerIn: parent
                visible: control.chosen
                name: "check"
                size: 18
                color: Theme.onAccent
            }
        }
        QuestionHtml {
            Layout.fillWidth: true
            html: control.optionHtml
            styles: ({ body: "font-size: " + Theme.fontSizeBody + "px; line-height: 1.5", p: "margin: 0" })
            textColor: control.chosen ? Theme.onPrimaryContainer : Theme.onSurface
        }
    }
}
