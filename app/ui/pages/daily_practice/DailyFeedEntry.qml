import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// One learner's finished set: avatar, name and meta line, the like, and the
// attempt's figures spread over the row.
Rectangle {
    id: entry
    required property var modelData
    signal liked()
    objectName: "feed-" + modelData.id

    radius: Theme.radiusMedium
    color: Theme.surfaceContainerLowest
    border.width: 1
    border.color: Theme.outlineVariant
    implicitHeight: content.implicitHeight + 2 * Theme.spacingLarge

    ColumnLayout {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.spacingLarge }
        spacing: Theme.spacingMedium

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingMedium
            Rectangle {
                implicitWidth: 44; implicitHeight: 44
                radius: 22
                color: Theme.primaryContainer
                clip: true
                Label {
                    anchors.centerIn: parent
                    visible: avatar.status !== Image.Ready
                    text: entry.modelData.initial
                    font.pixelSize: Theme.fontSizeTitle
                    font.bold: true
                    color: Theme.onPrimaryContainer
                }
                Image {
                    id: avatar
                    anchors.fill: parent
                    source: entry.modelData.avatarUrl
                    fillMode: Image.PreserveAspectCrop
                    visible: status === Image.Ready
                    asynchronous: true
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: entry.modelData.nickName
                    elide: Text.ElideRight
                    font.pixelSize: Theme.fontSizeBodyLarge
                    font.bold: true
                    color: Theme.onSurface
                }
                Label {
                    Layout.fillWidth: true
                    text: entry.modelData.meta
                    elide: Text.ElideRight
                    font.pixelSize: Theme.fontSizeCaption
                    color: Theme.onSurfaceVariant
                }
            }
            OutlinedButton {
                objectName: "likeButton"
                iconName: entry.modelData.liked ? "favorite" : "favorite_border"
                text: String(entry.modelData.likeCount)
                textColor: entry.modelData.liked ? Theme.accent : Theme.onSurfaceVariant
                enabled: entry.modelData.likeEnabled
                Accessible.name: entry.modelData.own ? "我的打卡" : entry.modelData.liked ? "取消点赞" : "点赞"
                onClicked: entry.liked()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: figures.implicitHeight + 2 * Theme.spacingMedium
            radius: Theme.radiusMedium
            color: Theme.surfaceContainer
            RowLayout {
                id: figures
                anchors { fill: parent; margins: Theme.spacingMedium }
                spacing: Theme.spacingMedium
                Repeater {
                    model: [
                        { label: "练习时长", value: entry.modelData.duration },
                        { label: "题目数", value: entry.modelData.questionCount },
                        { label: "正确率", value: entry.modelData.accuracy }
                    ]
                    delegate: ColumnLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        spacing: 2
                        Label { Layout.alignment: Qt.AlignHCenter; text: modelData.label; font.pixelSize: Theme.fontSizeCaption; color: Theme.onSurfaceVariant }
                        Label { Layout.alignment: Qt.AlignHCenter; text: modelData.value; font.pixelSize: Theme.fontSizeSubtitle; font.weight: Font.DemiBold; color: Theme.onSurface }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingTiny
            Icon { name: "calendar_today"; size: 14; color: Theme.onSurfaceVariant }
            Label {
                Layout.fillWidth: true
                text: entry.modelData.dayKey
                elide: Text.ElideRight
                font.pixelSize: Theme.fontSizeCaption
                color: Theme.onSurfaceVariant
            }
        }
    }
}
