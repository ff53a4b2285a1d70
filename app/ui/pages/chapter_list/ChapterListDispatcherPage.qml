import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The chapter catalogue of a subject: a flat list of chapter cards, or an
// expandable tree of chapters and sub-chapters.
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

    Item {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }

        BusyIndicator { anchors.centerIn: parent; running: vm.status === "loading"; visible: running }

        FriendlyErrorView {
            anchors.fill: parent
            visible: vm.status === "error"
            errorText: vm.errorText
            title: "加载章节失败"
            onRetry: vm.retry()
        }

        Label {
            anchors.centerIn: parent
            visible: vm.status === "empty"
            text: "该科目下没有章节。"
            color: Theme.onSurfaceVariant
            font.pixelSize: 15
        }

        ListView {
            id: list
            objectName: "chapterList"
            anchors.fill: parent
            anchors.margins: 12
            visible: vm.status === "ready"
            spacing: 10
            clip: true
            model: vm.chapters
            delegate: vm.useTree ? treeCard : flatCard
            ScrollBar.vertical: ScrollBar {}
        }
    }

    Component {
        id: flatCard
        Rectangle {
            required property var modelData
            width: ListView.view.width
            implicitHeight: flatColumn.implicitHeight + 28
            radius: 12
            color: Theme.surface
            border.color: Theme.outlineVariant

            ColumnLayout {
                id: flatColumn
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 16 }
                spacing: 8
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
                    Label { text: modelData.accuracyText; color: Theme.primary; font.pixelSize: 13 }
                }
                // A slim bar in every style: the track, and the part answered.
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 6
                    radius: 3
                    color: Theme.surfaceVariant
                    Rectangle {
                        width: parent.width * Math.max(0, Math.min(1, modelData.progress))
                        height: parent.height
                        radius: 3
                        color: Theme.primary
                    }
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: vm.openChapter(modelData.id, modelData.name)
            }
        }
    }

    Component {
        id: treeCard
        Rectangle {
            id: card
            objectName: "chapterAccordion"
            required property var modelData
            property bool expanded: false
            width: ListView.view.width
            implicitHeight: treeColumn.implicitHeight + 20
            radius: 12
            color: Theme.surface
            border.color: Theme.outlineVariant

            ColumnLayout {
                id: treeColumn
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10 }
                spacing: 0

                Item {
                    Layout.fillWidth: true
                    implicitHeight: header.implicitHeight + 12
                    ColumnLayout {
                        id: header
                        anchors { left: parent.left; right: arrow.left; verticalCenter: parent.verticalCenter; leftMargin: 6 }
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
                            spacing: 8
                            Badge { label: "进度"; value: card.modelData.progressText; tint: "#E3F2FD" }
                            Badge { label: "正确率"; value: card.modelData.accuracyText; tint: "#E8F5E9" }
                        }
                    }
                    Icon {
                        id: arrow
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        name: card.expanded ? "expand_less" : "expand_more"
                        size: 24
                        color: Theme.onSurfaceVariant
                    }
                    MouseArea { anchors.fill: parent; onClicked: card.expanded = !card.expanded }
                }

                Repeater {
                    model: card.expanded ? card.modelData.subChapters : []
                    delegate: ColumnLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 0
                        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: "#EEEEEE" }
                        Item {
                            Layout.fillWidth: true
                            implicitHeight: subRow.implicitHeight + 16
                            MouseArea { anchors.fill: parent; onClicked: vm.openChapter(modelData.id, modelData.name) }
                            RowLayout {
                                id: subRow
                                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 6 }
                                spacing: 8
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Label { Layout.fillWidth: true; text: modelData.name; font.pixelSize: 14; wrapMode: Text.WordWrap; color: Theme.onSurface }
                                    Label { text: modelData.detailText; font.pixelSize: 12; color: "#757575" }
                                }
                                FilledButton {
                                    text: "教程"
                                    implicitWidth: 64
                                    fillColor: "#FF9800"
                                    textColor: "white"
                                    font.pixelSize: 13
                                    onClicked: vm.openTutorial(modelData.name)
                                }
                                Button { text: "练习"; onClicked: vm.openChapter(modelData.id, modelData.name) }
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
        implicitWidth: badgeRow.implicitWidth + 14
        implicitHeight: badgeRow.implicitHeight + 6
        radius: 6
        color: tint
        Row {
            id: badgeRow
            anchors.centerIn: parent
            spacing: 4
            Label { text: label; font.pixelSize: 11; color: "#757575" }
            Label { text: value; font.pixelSize: 12; font.bold: true; color: "#212121" }
        }
    }
}
