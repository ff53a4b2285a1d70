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
                    font.pixelSize: Theme.fontSizeSubtitle
                    font.bold: true
                    color: Theme.onSurface
                    wrapMode: Text.WordWrap
                }
                RowLayout {
                    Layout.fillWidth: true
                    Label { text: modelData.countText; color: Theme.onSurfaceVariant; font.pixelSize: Theme.fontSizeSmall }
                    Item { Layout.fillWidth: true }
                    Label { text: modelData.accuracyText; color: Theme.accent; font.pixelSize: Theme.fontSizeSmall }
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
        CatalogueGroupCard {
            id: card
            objectName: "chapterAccordion"
            required property var modelData
            name: modelData.name
            progressText: modelData.progressText
            accuracyText: modelData.accuracyText
            members: modelData.subChapters
            onToggled: expanded = !expanded
            memberDelegate: Component {
                // The row opens the sub-chapter as "练习" does.
                CatalogueMemberRow {
                    required property var modelData
                    name: modelData.name
                    detailText: modelData.detailText
                    onClicked: vm.openChapter(modelData.id, modelData.name)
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
