import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// A group of a catalogue (a chapter with its sub-chapters, a knowledge-point
// group with its members): a header with the name and the group's progress and
// accuracy that opens and closes the card; when open, `content` (if any) and
// one `memberDelegate` per element of `members`.
AppCard {
    id: card
    property string name
    property string progressText
    property string accuracyText
    property bool expanded: false
    property var members: []
    property Component memberDelegate
    default property alias content: extras.data
    signal toggled()

    Layout.fillWidth: true
    padding: Theme.spacingSmall

    ColumnLayout {
        width: card.availableWidth
        spacing: 0

        AbstractButton {
            id: header
            objectName: "groupCardHeader"
            Layout.fillWidth: true
            padding: Theme.spacingSmall
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: card.name
            Keys.onReturnPressed: KeyActivation.press(header)
            Keys.onEnterPressed: KeyActivation.press(header)
            onClicked: card.toggled()
            background: Rectangle {
                radius: Theme.radiusMedium
                color: Theme.withAlpha(Theme.onSurface, header.hovered ? 0.04 : 0)
                FocusRing { target: header }
            }
            contentItem: RowLayout {
                spacing: Theme.spacingSmall
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Label {
                        Layout.fillWidth: true
                        text: card.name
                        font.pixelSize: Theme.fontSizeSubtitle
                        font.bold: true
                        color: Theme.onSurface
                        wrapMode: Text.WordWrap
                    }
                    RowLayout {
                        spacing: Theme.spacingSmall
                        StatBadge { label: "进度"; value: card.progressText
                                    tint: Theme.primaryContainer; ink: Theme.onPrimaryContainer }
                        StatBadge { label: "正确率"; value: card.accuracyText
                                    tint: Theme.successContainer; ink: Theme.onSuccessContainer }
                    }
                }
                Icon {
                    name: card.expanded ? "expand_less" : "expand_more"
                    size: 24
                    color: Theme.onSurfaceVariant
                }
            }
        }

        ColumnLayout {
            id: extras
            Layout.fillWidth: true
            visible: card.expanded && children.length > 0
        }

        Repeater {
            model: card.expanded ? card.members : []
            delegate: card.memberDelegate
        }
    }
}
