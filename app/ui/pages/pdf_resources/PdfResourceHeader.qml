import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The centre's header: the subject, the counts, the search field, the
// category chips with their counts, and the notice.
ColumnLayout {
    id: header
    property PdfResourceCenterPageModel model
    spacing: Theme.spacingMedium

    AppCard {
        Layout.fillWidth: true
        RowLayout {
            width: parent.width
            spacing: Theme.spacingMedium
            Icon {
                name: "folder"
                size: 32
                color: Theme.accent
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "subjectName"
                    Layout.fillWidth: true
                    text: header.model.subjectName
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: Theme.fontSizeTitle
                    font.weight: Font.Bold
                    color: Theme.onSurface
                }
                RowLayout {
                    spacing: Theme.spacingSmall
                    Label {
                        text: "试卷、章节、知识点资料统一管理"
                        font.pixelSize: Theme.fontSizeSmall
                        color: Theme.onSurfaceVariant
                    }
                    Spinner {
                        objectName: "refreshSpinner"
                        visible: header.model.refreshing
                        running: visible
                        size: 14
                    }
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingMedium
        Repeater {
            model: [
                { label: "全部", value: String(header.model.totalCount) },
                { label: "可下载", value: String(header.model.downloadableCount) },
                { label: "更新", value: header.model.updatedText }
            ]
            AppCard {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                RowLayout {
                    width: parent.width
                    spacing: Theme.spacingSmall
                    Label {
                        text: modelData.label
                        font.pixelSize: Theme.fontSizeSmall
                        color: Theme.onSurfaceVariant
                    }
                    Label {
                        objectName: "count-" + modelData.label
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignRight
                        text: modelData.value
                        elide: Text.ElideRight
                        font.pixelSize: Theme.fontSizeSubtitle
                        font.weight: Font.Bold
                        color: Theme.onSurface
                    }
                }
            }
        }
    }

    FormTextField {
        id: search
        objectName: "materialSearch"
        Layout.fillWidth: true
        iconName: "search"
        placeholderText: "搜索试卷、章节、知识点"
        text: header.model.keyword
        onEdited: (text) => header.model.keyword = text
        IconButton {
            objectName: "clearSearch"
            visible: header.model.keyword !== ""
            iconName: "close"
            label: "清除"
            onClicked: header.model.clearKeyword()
        }
    }

    Flow {
        objectName: "categoryChips"
        Layout.fillWidth: true
        spacing: Theme.spacingSmall
        Repeater {
            model: header.model.chips
            Item {
                implicitWidth: chip.implicitWidth + (badge.visible ? badge.width / 2 : 0)
                implicitHeight: chip.implicitHeight + 6
                width: implicitWidth
                height: implicitHeight
                ChoiceChip {
                    id: chip
                    objectName: "chip-" + (modelData.key === "" ? "all" : modelData.key)
                    y: 6
                    text: modelData.label
                    iconName: modelData.icon
                    selected: modelData.selected
                    onClicked: header.model.selectCategory(modelData.key)
                }
                Rectangle {
                    id: badge
                    objectName: "badge-" + (modelData.key === "" ? "all" : modelData.key)
                    visible: modelData.count > 0
                    x: chip.width - width / 2
                    height: 18
                    width: Math.max(height, badgeText.implicitWidth + 8)
                    radius: height / 2
                    color: Theme.accent
                    Label {
                        id: badgeText
                        anchors.centerIn: parent
                        text: modelData.count
                        font.pixelSize: Theme.fontSizeTiny
                        font.weight: Font.Bold
                        color: Theme.onAccent
                    }
                }
            }
        }
    }

    Rectangle {
        objectName: "noticeStrip"
        Layout.fillWidth: true
        visible: header.model.notice !== ""
        implicitHeight: noticeRow.implicitHeight + 2 * Theme.spacingSmall
        radius: Theme.radiusSmall
        color: Theme.errorContainer
        RowLayout {
            id: noticeRow
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                      leftMargin: Theme.spacingMedium; rightMargin: Theme.spacingMedium }
            spacing: Theme.spacingSmall
            Icon {
                name: "info"
                size: 18
                color: Theme.onErrorContainer
            }
            Label {
                objectName: "noticeText"
                Layout.fillWidth: true
                text: header.model.notice
                wrapMode: Text.Wrap
                font.pixelSize: Theme.fontSizeSmall
                color: Theme.onErrorContainer
            }
        }
    }
}
