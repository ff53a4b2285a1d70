import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// One option of a reviewed answer: its key in a circle and its content; a
// right option is edged and tinted green with a check, a chosen wrong one red
// with a cross, the others plain. `option` is a row of a review card.
Rectangle {
    id: row
    property var option: ({})

    implicitHeight: line.implicitHeight + 2 * Theme.spacingMedium
    radius: Theme.radiusMedium
    color: option.fill || "transparent"
    border.width: option.mark ? 1.5 : 1
    border.color: option.edge || Theme.outlineVariant

    RowLayout {
        id: line
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                  leftMargin: Theme.spacingMedium; rightMargin: Theme.spacingMedium }
        spacing: Theme.spacingMedium
        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 24
            implicitHeight: 24
            radius: 12
            color: row.option.keyFill || Theme.outline
            Label {
                anchors.centerIn: parent
                text: row.option.key || ""
                font.pixelSize: Theme.fontSizeSmall
                font.bold: true
                color: row.option.keyText || Theme.onSurface
            }
        }
        QuestionHtml {
            Layout.fillWidth: true
            html: row.option.content || ""
            styles: ({ body: "font-size: " + Theme.fontSizeBody + "px; line-height: 1.5; margin: 0; padding: 0", p: "margin: 0; padding: 0" })
        }
        Icon {
            objectName: "optionMark"
            Layout.alignment: Qt.AlignVCenter
            visible: !!row.option.mark
            name: row.option.mark || ""
            size: 22
            color: row.option.edge || Theme.outline
        }
    }
}
