import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellbrook

// The wrong answers of a result over the whole page: "错题详情 (7道)" with a
// close button, a spinner until every question is looked up (or why they
// cannot be), then one card per wrong answer numbered from 1, each with "练题".
Popup {
    id: dialog
    required property MockExamResultPageModel result

    objectName: "wrongQuestionsDialog"
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.accent
    Material.background: Theme.pageBackground
    Material.foreground: Theme.onSurface
    background: Rectangle { color: Theme.pageBackground }

    Connections {
        target: dialog.result
        function onWrongQuestionsClosed() { dialog.close() }
    }

    contentItem: Item {
        StandardAppBar {
            id: bar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            title: dialog.result.wrongTitle
            leading: Component {
                IconButton {
                    objectName: "wrongClose"
                    iconName: "close"
                    label: "关闭"
                    iconColor: bar.iconColor
                    onClicked: dialog.close()
                }
            }
        }
        Spinner {
            anchors.centerIn: parent
            running: dialog.result.wrongLoading
        }
        Label {
            objectName: "wrongError"
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * Theme.spacingXLarge, Theme.readingWidth)
            visible: !dialog.result.wrongLoading && dialog.result.wrongError !== ""
            text: dialog.result.wrongError
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
        }
        ScrollColumn {
            anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
            visible: !dialog.result.wrongLoading && dialog.result.wrongError === ""
            topPadding: Theme.spacingLarge
            bottomPadding: Theme.spacingLarge
            spacing: Theme.spacingLarge
            Repeater {
                model: dialog.result.wrongCards
                delegate: Loader {
                    id: entry
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    sourceComponent: entry.modelData.missing ? missingLine : wrongCard
                    Component {
                        id: missingLine
                        Label {
                            objectName: "missingQuestion"
                            text: entry.modelData.line
                            wrapMode: Text.Wrap
                            color: Theme.onSurfaceVariant
                        }
                    }
                    Component {
                        id: wrongCard
                        AppCard {
                            objectName: "wrongCard-" + entry.index
                            ColumnLayout {
                                width: parent.width
                                spacing: Theme.spacingMedium
                                Label {
                                    text: entry.modelData.heading
                                    font.pixelSize: Theme.fontSizeTitle
                                    font.bold: true
                                    color: Theme.onSurface
                                }
                                MockExamReviewContent {
                                    Layout.fillWidth: true
                                    card: entry.modelData
                                }
                                FilledButton {
                                    objectName: "practiseButton-" + entry.index
                                    Layout.fillWidth: true
                                    iconName: "school"
                                    text: "练题"
                                    onClicked: dialog.result.practiseWrong(entry.index)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
