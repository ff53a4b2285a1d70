import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// One deck's study: the card (tap or Space to flip) and the four ratings under it.
Item {
    id: page
    objectName: "srsStudyPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm
    readonly property var colors: Theme.flashCards

    // Space flips the card; Esc closes the study as 关闭 does.
    focus: true
    Keys.onSpacePressed: (event) => {
        event.accepted = vm.hasCards
        if (event.accepted) vm.flip()
    }
    Keys.onEscapePressed: (event) => {
        event.accepted = vm.hasCards
        if (event.accepted) vm.close()
    }

    SrsStudyPageModel {
        id: vm
        deckId: page.arguments.deckId || ""
        deckTitle: page.arguments.deckTitle || ""
        route: page.route
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    Component {
        id: closeButton
        IconButton {
            objectName: "srsStudyClose"
            iconName: "close"
            label: "关闭"
            iconColor: bar.iconColor
            onClicked: vm.close()
        }
    }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: vm.title
        showBack: !vm.hasCards
        leading: vm.hasCards ? closeButton : null
        router: page.router
    }

    AsyncValueView {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        status: vm.status
        errorText: vm.errorText
        canRetry: true
        retryText: "重新加载"
        emptyIcon: "style"
        emptyTitle: "这个卡包暂时没有要学习的卡片"
        emptyHint: "复习到期的卡片和新卡片都会出现在这里"
        onRetry: vm.retry()

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: Theme.spacingXLarge
            spacing: Theme.spacingXLarge

            Rectangle {
                id: card
                objectName: "srsCard"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.maximumWidth: Theme.readingWidth
                Layout.alignment: Qt.AlignHCenter
                radius: Theme.radiusLarge
                color: page.colors.panel
                border.width: 1
                border.color: Theme.outlineVariant

                Repeater {
                    model: [
                        { caption: "问题", text: vm.frontText, shown: !vm.flipped },
                        { caption: "答案", text: vm.backText, shown: vm.flipped }
                    ]
                    ColumnLayout {
                        anchors.centerIn: parent
                        width: card.width - 2 * Theme.spacingXLarge
                        spacing: Theme.spacingLarge
                        opacity: modelData.shown ? 1 : 0
                        Behavior on opacity {
                            enabled: vm.animateFace
                            NumberAnimation { duration: 300 }
                        }
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            text: modelData.caption
                            font.pixelSize: Theme.fontSizeBody
                            color: page.colors.onPanelMuted
                        }
                        Label {
                            Layout.fillWidth: true
                            text: modelData.text
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            font.pixelSize: Theme.fontSizeDisplaySmall
                            font.bold: true
                            color: page.colors.onPanel
                        }
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            text: "点击卡片翻转"
                            font.pixelSize: Theme.fontSizeSmall
                            color: page.colors.onPanelMuted
                        }
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: vm.flip()
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.maximumWidth: Theme.readingWidth
                Layout.alignment: Qt.AlignHCenter
                spacing: Theme.spacingMedium
                Repeater {
                    model: vm.ratings
                    FilledButton {
                        objectName: "srsRating" + modelData.rating
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: modelData.label
                        fillColor: page.colors.ratingFills[modelData.tone]
                        textColor: page.colors.onRatings[modelData.tone]
                        onClicked: vm.rate(modelData.rating)
                    }
                }
            }
        }
    }
}
