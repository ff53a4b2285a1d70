import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// What the server would not keep, and why: shown whether or not the page is
// offline, so that an answer refused is never lost without a word.
Rectangle {
    id: notice
    objectName: "mustStudySetAside"
    property string text
    readonly property var colors: Theme.mustStudy
    visible: text !== ""
    height: visible ? row.implicitHeight + 2 * Theme.spacingMedium : 0
    radius: Theme.radiusMedium
    color: colors.surface
    border.width: 1
    border.color: colors.border
    RowLayout {
        id: row
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: Theme.spacingMedium }
        spacing: Theme.spacingSmall
        Icon {
            Layout.alignment: Qt.AlignTop
            name: "error_outline"
            size: 16
            color: notice.colors.redInk
        }
        Label {
            objectName: "mustStudySetAsideText"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: notice.text
            font.pixelSize: Theme.fontSizeSubtitle
            color: notice.colors.redInk
        }
    }
}
