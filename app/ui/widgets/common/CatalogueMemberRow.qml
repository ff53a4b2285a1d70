import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// A member row of a CatalogueGroupCard: a hairline above, the name and a
// small grey detail line, and the row's buttons (the children) at the right.
// A press on the row outside the buttons is `clicked`.
ColumnLayout {
    id: row
    property string name
    property string detailText
    default property alias actions: buttons.data
    signal clicked()

    Layout.fillWidth: true
    spacing: 0
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.outlineVariant }
    Item {
        Layout.fillWidth: true
        implicitHeight: line.implicitHeight + Theme.spacingLarge
        MouseArea { anchors.fill: parent; onClicked: row.clicked() }
        RowLayout {
            id: line
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                      leftMargin: Theme.spacingSmall; rightMargin: Theme.spacingTiny }
            spacing: Theme.spacingSmall
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { Layout.fillWidth: true; text: row.name; font.pixelSize: Theme.fontSizeBody; wrapMode: Text.WordWrap; color: Theme.onSurface }
                Label { Layout.fillWidth: true; text: row.detailText; font.pixelSize: Theme.fontSizeCaption; color: Theme.onSurfaceVariant; wrapMode: Text.WordWrap }
            }
            Row {
                id: buttons
                spacing: Theme.spacingSmall
            }
        }
    }
}
