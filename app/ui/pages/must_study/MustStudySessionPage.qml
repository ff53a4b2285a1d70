import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The must-study session: one card's knowledge, its quiz, the result and the
// next card, until the deck needs no more answers.
Item {
    id: page
    objectName: "mustStudySessionPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm
    readonly property var colors: Theme.mustStudy

    MustStudySessionPageModel {
        id: vm
        route: page.route
        subjectId: page.arguments && page.arguments.subjectId ? page.arguments.subjectId : ""
        cardId: page.arguments && page.arguments.cardId ? page.arguments.cardId : ""
        onScrollToTop: scroller.contentY = 0
    }

    Rectangle {
        anchors.fill: parent
        color: page.colors.pageBackground
    }

    MustStudyAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        router: page.router
        subtitle: vm.subtitle
        MustStudyIconButton {
            objectName: "mustStudyFavorite"
            visible: vm.hasCard
            iconName: vm.isFavorite ? "star" : "star_border"
            label: vm.isFavorite ? "取消收藏" : "收藏"
            iconColor: vm.isFavorite ? page.colors.goldMark : page.colors.secondaryInk
            highlighted: vm.isFavorite
            onClicked: vm.toggleFavorite()
        }
    }

    Item {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        visible: vm.ready

        Spinner {
            anchors.centerIn: parent
            size: 28
            color: page.colors.accentMark
            running: vm.status === "loading"
            visible: running
        }

        MustStudyLoadFailure {
            objectName: "mustStudyFailure"
            anchors.fill: parent
            visible: vm.status === "error"
            message: vm.errorText
            onRetry: vm.refresh()
        }

        Flickable {
            id: scroller
            objectName: "mustStudySessionScroll"
            anchors.fill: parent
            visible: vm.status === "ready"
            contentWidth: width
            contentHeight: frame.implicitHeight + 2 * Theme.spacingXLarge
            clip: true
            ScrollBar.vertical: ScrollBar {}

            MustStudyFrame {
                id: frame
                y: Theme.spacingXLarge
                width: scroller.width
                windowWidth: page.width
                maximumWidth: 860

                // A new card starts with fresh view state.
                Loader {
                    id: cardLoader
                    width: parent ? parent.width : 0
                    readonly property string cardKey: vm.hasCard ? vm.shownCardId : ""
                    active: cardKey !== ""
                    onCardKeyChanged: {
                        active = false
                        active = cardKey !== ""
                    }
                    sourceComponent: MustStudyEntrance {
                        width: parent ? parent.width : 0
                        Column {
                            width: parent.width
                            spacing: Theme.spacingLarge

                            MustStudySetAsideNotice {
                                width: parent.width
                                text: vm.setAsideText
                            }

                            Rectangle {
                                objectName: "mustStudySessionOffline"
                                visible: vm.isOffline
                                width: parent.width
                                height: offlineRow.implicitHeight + 2 * Theme.spacingMedium
                                radius: Theme.radiusMedium
                                color: page.colors.surface
                                border.width: 1
                                border.color: page.colors.border
                                RowLayout {
                                    id: offlineRow
                                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                                              margins: Theme.spacingMedium }
                                    spacing: Theme.spacingSmall
                                    Icon {
                                        name: "cloud_done"
                                        size: 16
                                        color: page.colors.secondaryInk
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        wrapMode: Text.Wrap
                                        text: "离线进度已保存，联网后自动同步"
                                        font.pixelSize: Theme.fontSizeSubtitle
                                        color: page.colors.secondaryInk
                                    }
                                }
                            }

                            MustStudyKnowledgeCard {
                                width: parent.width
                                session: vm
                                windowWidth: page.width
                            }

                            MustStudySurface {
                                objectName: "mustStudyQuiz"
                                width: parent.width
                                padding: page.width < MustStudyLayout.compactWidth ? Theme.spacingLarge
                                                                                   : Theme.spacingXLarge
                                ColumnLayout {
                                    width: parent.width
                                    spacing: Theme.spacingMedium
                                    RowLayout {
                                        Layout.fillWidth: true
                                        MustStudySectionLabel {
                                            iconName: "quiz"
                                            text: "测一测"
                                        }
                                        Item { Layout.fillWidth: true }
                                        Label {
                                            objectName: "mustStudyMultiple"
                                            visible: vm.isMultipleChoice
                                            text: "多选题"
                                            font.pixelSize: Theme.fontSizeCaption
                                            color: page.colors.secondaryInk
                                        }
                                    }
                                    Label {
                                        objectName: "mustStudyStem"
                                        Layout.fillWidth: true
                                        wrapMode: Text.Wrap
                                        text: vm.stem
                                        font.pixelSize: Theme.fontSizeSubtitle
                                        color: page.colors.text
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 9
                                        Repeater {
                                            // By count: the options stay (and keep the focus) while answering.
                                            model: vm.options.length
                                            MustStudyQuizOption {
                                                Layout.fillWidth: true
                                                option: vm.options[index]
                                                submitted: vm.submitted
                                                onPicked: vm.selectOption(option.key)
                                            }
                                        }
                                    }
                                    FilledButton {
                                        objectName: "must-study-submit"
                                        visible: vm.isMultipleChoice && !vm.submitted
                                        Layout.fillWidth: true
                                        Layout.preferredHeight: 46
                                        text: "提交答案"
                                        busy: vm.submitting
                                        enabled: vm.canSubmit
                                        fillColor: page.colors.accentFill
                                        textColor: page.colors.onFill
                                        onClicked: vm.submit()
                                    }
                                    Rectangle {
                                        visible: vm.submitted
                                        Layout.fillWidth: true
                                        implicitHeight: 1
                                        color: page.colors.border
                                    }
                                    RowLayout {
                                        visible: vm.submitted
                                        Layout.fillWidth: true
                                        spacing: Theme.spacingSmall
                                        Icon {
                                            name: vm.correct ? "check_circle" : "cancel"
                                            size: 22
                                            color: vm.correct ? page.colors.greenMark : page.colors.redMark
                                        }
                                        Label {
                                            objectName: "mustStudyResult"
                                            Layout.fillWidth: true
                                            wrapMode: Text.Wrap
                                            text: vm.correct ? "回答正确" : "正确答案：" + vm.rightAnswer
                                            font.pixelSize: Theme.fontSizeBodyLarge
                                            font.bold: true
                                            color: vm.correct ? page.colors.greenInk : page.colors.redInk
                                        }
                                        FilledButton {
                                            objectName: "must-study-next"
                                            text: vm.nextText
                                            iconName: vm.isComplete ? "check" : "arrow_forward"
                                            fillColor: page.colors.accentFill
                                            textColor: page.colors.onFill
                                            onClicked: vm.goNext()
                                        }
                                    }
                                }
                            }

                            MustStudyMnemonic {
                                visible: vm.submitted && vm.hasMnemonicBox
                                width: parent.width
                                session: vm
                                windowWidth: page.width
                            }

                            MustStudySurface {
                                objectName: "mustStudySource"
                                visible: vm.submitted
                                width: parent.width
                                fillColor: page.colors.subtleFill
                                padding: 0
                                ColumnLayout {
                                    width: parent.width
                                    spacing: 0
                                    AbstractButton {
                                        id: sourceToggle
                                        objectName: "must-study-source-toggle"
                                        Layout.fillWidth: true
                                        implicitHeight: 48
                                        focusPolicy: Qt.StrongFocus
                                        hoverEnabled: true
                                        Accessible.role: Accessible.Button
                                        Accessible.name: "原题依据"
                                        Keys.onReturnPressed: KeyActivation.press(sourceToggle)
                                        Keys.onEnterPressed: KeyActivation.press(sourceToggle)
                                        onClicked: vm.toggleSource()
                                        background: Item { FocusRing { target: sourceToggle } }
                                        contentItem: RowLayout {
                                            MustStudySectionLabel {
                                                Layout.leftMargin: Theme.spacingLarge
                                                iconName: "description"
                                                text: "原题依据"
                                                textColor: page.colors.secondaryInk
                                            }
                                            Item { Layout.fillWidth: true }
                                            Icon {
                                                Layout.rightMargin: Theme.spacingLarge
                                                name: vm.sourceExpanded ? "expand_less" : "expand_more"
                                                size: 22
                                                color: page.colors.secondaryInk
                                            }
                                        }
                                    }
                                    Rectangle {
                                        visible: vm.sourceExpanded
                                        Layout.fillWidth: true
                                        implicitHeight: 1
                                        color: page.colors.border
                                    }
                                    ColumnLayout {
                                        objectName: "must-study-source-body"
                                        visible: vm.sourceExpanded
                                        Layout.fillWidth: true
                                        Layout.margins: Theme.spacingLarge
                                        spacing: Theme.spacingSmall
                                        Label {
                                            Layout.fillWidth: true
                                            visible: vm.sourceExcerpt !== ""
                                            wrapMode: Text.Wrap
                                            text: vm.sourceExcerpt
                                            font.pixelSize: Theme.fontSizeBody
                                            color: page.colors.text
                                        }
                                        Label {
                                            Layout.fillWidth: true
                                            visible: vm.sourceReference !== ""
                                            wrapMode: Text.Wrap
                                            text: vm.sourceReference
                                            font.pixelSize: Theme.fontSizeCaption
                                            color: page.colors.secondaryInk
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
