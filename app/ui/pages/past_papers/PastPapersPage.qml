import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "历年真题": the type and year chips over the current subject's past papers,
// a card each with its type, progress and accuracy; a card opens the paper's
// attempt page.
Item {
    id: page
    objectName: "pastPapersPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router

    PastPapersPageModel { id: vm }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "历年真题"
        showBack: true
        router: page.router
    }

    Rectangle {
        id: filters
        objectName: "paperFilters"
        anchors { top: bar.bottom; left: parent.left; right: parent.right }
        implicitHeight: filterColumn.implicitHeight + 2 * Theme.spacingMedium
        color: Theme.cardColor
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Theme.outlineVariant
        }

        ColumnLayout {
            id: filterColumn
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
            anchors.leftMargin: Math.max(Theme.spacingLarge, (parent.width - Theme.readingWidth) / 2)
            anchors.rightMargin: anchors.leftMargin
            spacing: Theme.spacingSmall
            FilterRow { objectName: "typeChips"; icon: "filter_list"; title: "题型"; chips: vm.typeChips
                        onPicked: (value) => vm.selectType(value) }
            FilterRow { objectName: "yearChips"; icon: "calendar_today"; title: "年份"; chips: vm.yearChips
                        onPicked: (value) => vm.selectYear(value) }
        }
    }

    AsyncValueView {
        anchors { top: filters.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        status: vm.status
        errorText: vm.errorText
        canRetry: true
        retryText: "重新加载"
        onRetry: vm.retry()
        emptyIcon: "description"
        emptyTitle: "暂无试卷数据"
        emptyHint: "请稍后重试"

        ScrollColumn {
            objectName: "paperList"
            anchors.fill: parent
            topPadding: Theme.spacingLarge
            spacing: Theme.spacingMedium
            Repeater {
                model: vm.papers
                delegate: CardButton {
                    id: card
                    objectName: "paper-" + modelData.id
                    required property var modelData
                    // The tag's tone, legible on the card and on its tint.
                    readonly property color tagInk: modelData.tagTone !== undefined ? Theme.markTone(modelData.tagTone)
                                                                                  : Theme.accent
                    Layout.fillWidth: true
                    text: modelData.name
                    onClicked: vm.openPaper(modelData.id)

                    contentItem: ColumnLayout {
                        spacing: Theme.spacingSmall
                        Label {
                            Layout.fillWidth: true
                            text: card.modelData.name
                            font.pixelSize: Theme.fontSizeSubtitle
                            font.bold: true
                            color: Theme.onSurface
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: Theme.spacingSmall
                            Rectangle {
                                objectName: "paperTag"
                                visible: card.modelData.typeTag !== ""
                                implicitWidth: tagLabel.implicitWidth + 12
                                implicitHeight: tagLabel.implicitHeight + 4
                                radius: Theme.radiusSmall
                                color: Theme.withAlpha(card.tagInk, Theme.markTint)
                                border.width: 1
                                border.color: Theme.withAlpha(card.tagInk, 0.4)
                                Label {
                                    id: tagLabel
                                    anchors.centerIn: parent
                                    text: card.modelData.typeTag
                                    font.pixelSize: Theme.fontSizeTiny
                                    font.bold: true
                                    color: card.tagInk
                                }
                            }
                            Item { Layout.fillWidth: true }
                            StatBadge { label: "进度"; value: card.modelData.progressText
                                        tint: Theme.primaryContainer; ink: Theme.onPrimaryContainer }
                            StatBadge { label: "正确率"; value: card.modelData.accuracyText
                                        tint: Theme.successContainer; ink: Theme.onSuccessContainer }
                        }
                    }
                }
            }
        }
    }

    component FilterRow: RowLayout {
        id: row
        property string icon
        property string title
        property var chips: []
        signal picked(int value)
        Layout.fillWidth: true
        spacing: Theme.spacingSmall
        Icon { name: row.icon; size: 18; color: Theme.onSurfaceVariant; Layout.alignment: Qt.AlignTop; Layout.topMargin: 7 }
        Label { text: row.title; font.pixelSize: Theme.fontSizeBody; font.weight: Font.Medium; color: Theme.onSurface
                Layout.alignment: Qt.AlignTop; Layout.topMargin: 7 }
        Flow {
            Layout.fillWidth: true
            spacing: Theme.spacingSmall
            Repeater {
                model: row.chips
                delegate: FilterChip {
                    required property var modelData
                    objectName: "chip-" + modelData.label
                    text: modelData.label
                    selected: modelData.selected
                    onClicked: row.picked(modelData.value)
                }
            }
        }
    }
}
