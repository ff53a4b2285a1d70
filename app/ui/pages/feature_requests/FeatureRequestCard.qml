import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// One request on the wall: pinned mark, title and status; the description;
// the tags; the author and date, and the counters, of which only the heart
// votes. A press anywhere else opens the request.
CardButton {
    id: card
    property var request: ({})
    signal voteClicked()
    Accessible.name: request.title || ""

    contentItem: ColumnLayout {
        spacing: Theme.spacingSmall

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingSmall
            Rectangle {
                visible: card.request.isTop === true
                Layout.alignment: Qt.AlignTop
                implicitWidth: topLabel.implicitWidth + 10
                implicitHeight: 20
                radius: Theme.radiusSmall
                color: Theme.failure
                Label {
                    id: topLabel
                    anchors.centerIn: parent
                    text: "置顶"
                    font.pixelSize: Theme.fontSizeTiny
                    font.bold: true
                    color: Theme.onFailure
                }
            }
            Label {
                Layout.fillWidth: true
                text: card.request.title || ""
                font.pixelSize: Theme.fontSizeSubtitle
                font.bold: true
                color: Theme.onSurface
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            FeatureRequestStatusChip {
                Layout.alignment: Qt.AlignTop
                status: card.request.status || 0
                label: card.request.statusLabel || ""
            }
        }

        Label {
            Layout.fillWidth: true
            text: card.request.description || ""
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSurfaceVariant
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        FeatureRequestTagChips {
            Layout.fillWidth: true
            tags: card.request.tags || []
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.outlineVariant
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingMedium
            Label {
                Layout.fillWidth: true
                Layout.minimumWidth: 40
                text: card.request.userName || ""
                font.pixelSize: Theme.fontSizeCaption
                color: Theme.onSurfaceVariant
                elide: Text.ElideRight
            }
            Label {
                text: card.request.dateText || ""
                font.pixelSize: Theme.fontSizeCaption
                color: Theme.onSurfaceVariant
            }
            AbstractButton {
                id: voteButton
                objectName: "voteButton"
                readonly property color tone: card.request.voted ? Theme.failure : Theme.onSurfaceVariant
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: (card.request.voted ? "已支持 " : "支持 ") + (card.request.voteCount || 0)
                Keys.onReturnPressed: KeyActivation.press(voteButton)
                Keys.onEnterPressed: KeyActivation.press(voteButton)
                padding: Theme.spacingTiny
                onClicked: card.voteClicked()
                background: Rectangle {
                    radius: Theme.radiusSmall
                    color: Theme.withAlpha(voteButton.tone, voteButton.down ? 0.16 : (voteButton.hovered ? 0.08 : 0))
                    FocusRing { target: voteButton; targetRadius: Theme.radiusSmall }
                }
                contentItem: FeatureRequestFigure {
                    iconName: card.request.voted ? "favorite" : "favorite_border"
                    text: card.request.voteCount || 0
                    tone: voteButton.tone
                }
            }
            FeatureRequestFigure {
                iconName: "chat_bubble_outline"
                iconSize: 17
                text: card.request.commentCount || 0
            }
            FeatureRequestFigure {
                iconName: "visibility"
                iconSize: 17
                text: card.request.viewCount || 0
            }
        }
    }
}
