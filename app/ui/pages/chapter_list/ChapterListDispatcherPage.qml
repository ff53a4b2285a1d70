import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The chapter catalogue of a subject: a flat list of chapter cards, or an
// expandable tree of chapters and sub-chapters, in a reading-width column.
Item {
    id: page
    objectName: "chapterListPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router

    ChapterListPageModel {
        id: vm
        subjectId: page.arguments && page.arguments.subjectId ? page.arguments.subjectId : ""
        router: page.router
    }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: vm.title
        showBack: true
        router: page.router
    }

    AsyncValueView {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        status: vm.status
        errorText: vm.errorText
        errorTitle: "加载章节失败"
        canRetry: true
        onRetry: vm.retry()
        emptyIcon: "menu_book"
        emptyTitle: "该科目下没有章节。"

        ScrollColumn {
            objectName: "chapterList"
            anchors.fill: parent
            topPadding: Theme.spacingLarge
            spacing: Theme.spacingMedium
            Repeater {
                model: vm.chapters
                delegate: vm.useTree ? treeCard : flatCard
            }
        }
    }

    Component {
        id: flatCard
        CardButton {
            objectName: "chapter-" + modelData.id
            required property var modelData
            Layout.fillWidth: true
            text: modelData.name
            onClicked: vm.openChapter(modelData.id, modelData.name)

            contentItem: ColumnLayout {
                spacing: Theme.spacingSmall
                Label {
                    Layout.fillWidth: true
                    text: modelData.name
                    font.pixelSize: 16
                    font.bold: true
                    color: Theme.onSurface
                    wrapMode: Text.WordWrap
                }
                RowLayout {
                    Layout.fillWidth: true
                    Label { text: modelData.countText; color: Theme.onSurfaceVariant; font.pixelSize: 13 }
                    Item { Layout.fillWidth: true }
                    Label { text: modelData.accuracyText; color: Theme.accent; font.pixelSize: 13 }
                }
                ProgressLine {
                    Layout.fillWidth: true
                    value: modelData.progress
                }
            }
        }
    }

    Component {
        id: treeCard
        AppCard {
            id: card
            objectName: "chapterAccordion"
            required property var modelData
            property bool expanded: false
            Layout.fillWidth: true
            padding: Theme.spacingSmall

            ColumnLayout {
                width: card.availableWidth
                spacing: 0

                // The chapter: pressing it opens or closes its sub-chapters.
                AbstractButton {
                    id: header
                    objectName: "chapterAccordionHeader"
                    Layout.fillWidth: true
                    padding: Theme.spacingSmall
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: card.modelData.name
                    Keys.onReturnPressed: KeyActivation.press(header)
                    Keys.onEnterPressed: KeyActivation.press(header)
                    onClicked: card.expanded = !card.expanded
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
                                text: card.modelData.name
                                font.pixelSize: 16
                                font.bold: true
                                color: Theme.onSurface
                                wrapMode: Text.WordWrap
                            }
                            RowLayout {
                                spacing: Theme.spacingSmall
                                Badge { label: "进度"; value: card.modelData.progressText
                                        tint: Theme.primaryContainer; ink: Theme.onPrimaryContainer }
                                Badge { label: "正确率"; value: card.modelData.accuracyText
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

                Repeater {
                    model: card.expanded ? card.modelData.subChapters : []
                    delegate: ColumnLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 0
                        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.outlineVariant }
                        Item {
                            Layout.fillWidth: true
                            implicitHeight: subRow.implicitHeight + Theme.spacingLarge
                            // The row opens the sub-chapter as "练习" does.
                            MouseArea { anchors.fill: parent; onClicked: vm.openChapter(modelData.id, modelData.name) }
                            RowLayout {
                                id: subRow
                                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                                          leftMargin: Theme.spacingSmall; rightMargin: Theme.spacingTiny }
                                spacing: Theme.spacingSmall
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Label { Layout.fillWidth: true; text: modelData.name; font.pixelSize: 14; wrapMode: Text.WordWrap; color: Theme.onSurface }
                                    Label { text: modelData.detailText; font.pixelSize: 12; color: Theme.onSurfaceVariant }
                                }
                                OutlinedButton {
                                    text: "教程"
                                    textColor: Theme.warning
                                    onClicked: vm.openTutorial(modelData.name)
                                }
                                FilledButton {
                                    text: "练习"
                                    leftPadding: Theme.spacingLarge
                                    rightPadding: Theme.spacingLarge
                                    onClicked: vm.openChapter(modelData.id, modelData.name)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    component Badge: Rectangle {
        property string label
        property string value
        property color tint
        property color ink
        implicitWidth: badgeRow.implicitWidth + 14
        implicitHeight: badgeRow.implicitHeight + 6
        radius: Theme.radiusSmall
        color: tint
        Row {
            id: badgeRow
            anchors.centerIn: parent
            spacing: Theme.spacingTiny
            Label { text: label; font.pixelSize: 11; color: ink }
            Label { text: value; font.pixelSize: 12; font.bold: true; color: ink }
        }
    }
}
