import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The must-study dashboard: the deck's mastery, the learner's counters and
// the grid of cards by state; "继续学习" and each cell open the session page.
Item {
    id: page
    objectName: "mustStudyDashboardPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm
    readonly property var colors: Theme.mustStudy
    readonly property bool compact: width < MustStudyLayout.compactWidth

    MustStudyDashboardPageModel {
        id: vm
        route: page.route
        subjectId: page.arguments && page.arguments.subjectId ? page.arguments.subjectId : ""
    }

    Rectangle {
        anchors.fill: parent
        color: page.colors.pageBackground
    }

    MustStudyAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        router: page.router
        RefreshButton {
            objectName: "mustStudyRefresh"
            target: vm
            busy: vm.isRefreshing
            iconColor: bar.colors.text
        }
    }

    Item {
        id: body
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }

        ColumnLayout {
            objectName: "mustStudyLoading"
            anchors.centerIn: parent
            visible: vm.status === "loading"
            spacing: Theme.spacingMedium
            Spinner {
                Layout.alignment: Qt.AlignHCenter
                size: 28
                color: page.colors.accentMark
                running: parent.visible
            }
            Label {
                text: "正在准备必背题"
                font.pixelSize: Theme.fontSizeBody
                color: page.colors.secondaryInk
            }
        }

        MustStudyLoadFailure {
            objectName: "mustStudyFailure"
            anchors.fill: parent
            visible: vm.status === "error"
            message: vm.errorText
            onRetry: vm.refresh()
        }

        Spinner {
            objectName: "mustStudyPullSpinner"
            anchors.horizontalCenter: parent.horizontalCenter
            y: Theme.spacingSmall
            z: 1
            size: 28
            color: page.colors.accentMark
            visible: vm.status === "ready" && (vm.pullRefreshing || scroller.contentY < -24)
            running: visible
        }

        Flickable {
            id: scroller
            objectName: "mustStudyDashboardScroll"
            anchors.fill: parent
            visible: vm.status === "ready"
            contentWidth: width
            contentHeight: frame.implicitHeight + 2 * Theme.spacingXLarge
            clip: true
            boundsBehavior: Flickable.DragOverBounds
            ScrollBar.vertical: ScrollBar {}
            // Pulling the page down past the spinner refreshes it.
            onDragEnded: if (contentY < -72) vm.pullToRefresh()

            MustStudyFrame {
                id: frame
                y: Theme.spacingXLarge
                width: scroller.width
                windowWidth: page.width
                maximumWidth: 1080

                MustStudyEntrance {
                    width: parent.width
                    Column {
                        width: parent.width
                        spacing: Theme.spacingLarge

                        MustStudySetAsideNotice {
                            width: parent.width
                            text: vm.setAsideText
                        }

                        Rectangle {
                            objectName: "mustStudyOfflineNotice"
                            visible: vm.isOffline
                            width: parent.width
                            height: offlineRow.implicitHeight + 2 * Theme.spacingMedium
                            radius: Theme.radiusMedium
                            color: page.colors.surface
                            border.width: 1
                            border.color: page.colors.border
                            ColumnLayout {
                                id: offlineRow
                                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                                          margins: Theme.spacingMedium }
                                spacing: Theme.spacingTiny
                                RowLayout {
                                    spacing: Theme.spacingSmall
                                    Icon {
                                        name: vm.isRefreshing ? "sync" : "cloud_off"
                                        size: 16
                                        color: page.colors.secondaryInk
                                    }
                                    Label {
                                        objectName: "mustStudyOfflineText"
                                        Layout.fillWidth: true
                                        wrapMode: Text.Wrap
                                        text: vm.isRefreshing ? "正在恢复同步" : "当前显示本地进度，联网后会自动同步"
                                        font.pixelSize: Theme.fontSizeSubtitle
                                        color: page.colors.secondaryInk
                                    }
                                }
                            }
                        }

                        MustStudySurface {
                            objectName: "mustStudyHero"
                            width: parent.width
                            padding: page.compact ? Theme.spacingLarge : Theme.spacingXLarge
                            ColumnLayout {
                                width: parent.width
                                spacing: page.compact ? Theme.spacingMedium : Theme.spacingLarge
                                MustStudySectionLabel {
                                    iconName: "local_fire_department"
                                    text: "历年真题 · 高频核心"
                                    textColor: page.colors.goldInk
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: Theme.spacingLarge
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: Theme.spacingTiny
                                        Label {
                                            Layout.fillWidth: true
                                            wrapMode: Text.Wrap
                                            text: vm.deckTitle
                                            font.pixelSize: page.compact ? Theme.fontSizeDisplaySmall : Theme.fontSizeDisplay
                                            font.weight: Font.Black
                                            color: page.colors.text
                                        }
                                        Label {
                                            Layout.fillWidth: true
                                            visible: vm.deckSubtitle !== ""
                                            wrapMode: Text.Wrap
                                            text: vm.deckSubtitle
                                            font.pixelSize: Theme.fontSizeBody
                                            color: page.colors.secondaryInk
                                        }
                                    }
                                    Rectangle {
                                        readonly property real side: page.compact ? 60 : 70
                                        implicitWidth: side
                                        implicitHeight: side
                                        radius: Theme.radiusMedium
                                        color: page.colors.accentTint
                                        Column {
                                            anchors.centerIn: parent
                                            Label {
                                                objectName: "must-study-percent"
                                                anchors.horizontalCenter: parent.horizontalCenter
                                                text: vm.percentText
                                                font.pixelSize: page.compact ? Theme.fontSizeTitleLarge : Theme.fontSizeHeading
                                                font.bold: true
                                                color: page.colors.accentInk
                                            }
                                            Label {
                                                anchors.horizontalCenter: parent.horizontalCenter
                                                text: "掌握"
                                                font.pixelSize: Theme.fontSizeCaption
                                                color: page.colors.accentInk
                                            }
                                        }
                                    }
                                }
                                Flow {
                                    Layout.fillWidth: true
                                    spacing: Theme.spacingSmall
                                    Repeater {
                                        model: [
                                            { icon: "check_circle", text: vm.targetText, fill: page.colors.goldTint,
                                              ink: page.colors.goldInk },
                                            { icon: "psychology", text: "主动回忆", fill: page.colors.accentTint,
                                              ink: page.colors.accentInk },
                                            { icon: "autorenew", text: vm.roundText, fill: page.colors.subtleFill,
                                              ink: page.colors.secondaryInk }
                                        ]
                                        Rectangle {
                                            implicitWidth: tagRow.implicitWidth + 2 * Theme.spacingMedium
                                            implicitHeight: tagRow.implicitHeight + Theme.spacingSmall
                                            radius: height / 2
                                            color: modelData.fill
                                            Row {
                                                id: tagRow
                                                anchors.centerIn: parent
                                                spacing: 4
                                                Icon {
                                                    name: modelData.icon
                                                    size: 14
                                                    color: modelData.ink
                                                    anchors.verticalCenter: parent.verticalCenter
                                                }
                                                Label {
                                                    text: modelData.text
                                                    font.pixelSize: Theme.fontSizeCaption
                                                    font.weight: Font.Medium
                                                    color: modelData.ink
                                                    anchors.verticalCenter: parent.verticalCenter
                                                }
                                            }
                                        }
                                    }
                                }
                                FilledButton {
                                    objectName: "must-study-continue"
                                    Layout.fillWidth: true
                                    Layout.preferredHeight: 48
                                    text: vm.isComplete ? "已全部掌握" : "继续学习"
                                    iconName: vm.isComplete ? "check" : "play_arrow"
                                    enabled: !vm.isComplete
                                    fillColor: vm.isComplete ? page.colors.goldFill : page.colors.accentFill
                                    textColor: page.colors.onFill
                                    onClicked: vm.continueLearning()
                                }
                            }
                        }

                        MustStudySurface {
                            objectName: "mustStudyLedger"
                            width: parent.width
                            padding: page.compact ? Theme.spacingMedium : Theme.spacingXLarge
                            ColumnLayout {
                                width: parent.width
                                spacing: Theme.spacingLarge
                                RowLayout {
                                    Layout.fillWidth: true
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 2
                                        Label {
                                            text: "我的积累板"
                                            font.pixelSize: Theme.fontSizeTitle
                                            font.bold: true
                                            color: page.colors.text
                                        }
                                        Label {
                                            Layout.fillWidth: true
                                            wrapMode: Text.Wrap
                                            text: "答对两轮才算真正掌握"
                                            font.pixelSize: Theme.fontSizeCaption
                                            color: page.colors.secondaryInk
                                        }
                                    }
                                    Label {
                                        objectName: "mustStudyLearned"
                                        text: vm.learnedText
                                        font.pixelSize: Theme.fontSizeSmall
                                        font.bold: true
                                        color: page.colors.secondaryInk
                                    }
                                }
                                Row {
                                    id: counterRow
                                    Layout.fillWidth: true
                                    spacing: Theme.spacingSmall
                                    Repeater {
                                        model: vm.counters
                                        Column {
                                            objectName: "mustStudyCounter" + index
                                            width: (counterRow.width - 3 * counterRow.spacing) / 4
                                            Label {
                                                anchors.horizontalCenter: parent.horizontalCenter
                                                text: modelData.count
                                                font.pixelSize: Theme.fontSizeHeading
                                                font.bold: true
                                                color: page.colors.stateInk[modelData.state]
                                            }
                                            Label {
                                                anchors.horizontalCenter: parent.horizontalCenter
                                                text: modelData.word
                                                font.pixelSize: Theme.fontSizeCaption
                                                color: page.colors.secondaryInk
                                            }
                                        }
                                    }
                                }
                                Grid {
                                    id: grid
                                    objectName: "must-study-grid"
                                    Layout.fillWidth: true
                                    columns: MustStudyLayout.gridColumns(page.width)
                                    spacing: 6
                                    readonly property real cell: Math.floor((width - (columns - 1) * spacing) / columns)
                                    Repeater {
                                        model: vm.cells
                                        AbstractButton {
                                            id: cellButton
                                            objectName: "must-study-card-" + modelData.order
                                            width: grid.cell
                                            height: grid.cell
                                            hoverEnabled: true
                                            focusPolicy: Qt.StrongFocus
                                            Accessible.role: Accessible.Button
                                            Accessible.name: modelData.spoken
                                            Keys.onReturnPressed: KeyActivation.press(cellButton)
                                            Keys.onEnterPressed: KeyActivation.press(cellButton)
                                            onClicked: vm.openCell(index)
                                            background: Rectangle {
                                                radius: 6
                                                color: page.colors.stateFill[modelData.state]
                                                border.width: modelData.current ? 2 : 1
                                                border.color: modelData.current ? page.colors.accentMark : "transparent"
                                                Rectangle {
                                                    anchors.fill: parent
                                                    radius: parent.radius
                                                    color: Theme.withAlpha(page.colors.text,
                                                                          cellButton.down ? 0.10
                                                                                          : (cellButton.hovered ? 0.05 : 0))
                                                }
                                                FocusRing { target: cellButton; targetRadius: 6 }
                                            }
                                            contentItem: Item {
                                                Label {
                                                    anchors.centerIn: parent
                                                    text: modelData.order
                                                    font.pixelSize: Theme.fontSizeBody
                                                    font.bold: true
                                                    color: page.colors.stateInk[modelData.state]
                                                }
                                                Icon {
                                                    objectName: "mustStudyStar"
                                                    visible: modelData.favorite
                                                    anchors { top: parent.top; right: parent.right }
                                                    name: "star"
                                                    size: 11
                                                    color: page.colors.stateInk[modelData.state]
                                                }
                                            }
                                        }
                                    }
                                }
                                Flow {
                                    Layout.fillWidth: true
                                    spacing: Theme.spacingLarge
                                    Repeater {
                                        model: vm.counters
                                        Row {
                                            spacing: 6
                                            Rectangle {
                                                anchors.verticalCenter: parent.verticalCenter
                                                width: 10
                                                height: 10
                                                radius: 5
                                                color: page.colors.stateDot[modelData.state]
                                            }
                                            Label {
                                                text: modelData.word
                                                font.pixelSize: Theme.fontSizeCaption
                                                color: page.colors.secondaryInk
                                            }
                                            Label {
                                                text: modelData.count
                                                font.pixelSize: Theme.fontSizeCaption
                                                font.bold: true
                                                color: page.colors.text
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
}
