import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellbrook

// The practice screen: app bar, forced-logout banner, progress line, the
// question pager with the answer card over it, and the bottom bar with the
// daily check-in footer. Behaviour lives in PellbrookPageViewModel.
Item {
    id: page
    objectName: "pellbrookPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    property int entryId: 0

    PellbrookPageViewModel {
        id: vm
        arguments: page.arguments || ({})
        router: page.router
        route: page.route
        entryId: page.entryId
        pagerAttached: pagerLoader.item !== null
        pagerPage: pagerLoader.item ? pagerLoader.item.visibleIndex : -1
        onMessage: (text) => snack.show(text)
    }

    // Each question's scroll offset, for this screen only.
    QuestionScrollMemory { id: questionScrollMemory }

    // --- app bar -----------------------------------------------------------------
    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        showBack: true
        backAction: function() { vm.back() }
        router: page.router
        title: vm.routeReady ? "" : vm.title

        Row {
            id: clockRow
            parent: bar
            anchors.centerIn: parent
            spacing: 6
            visible: vm.routeReady
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "schedule"
                size: 20
                color: bar.resolvedForeground
            }
            PracticeElapsedTime {
                objectName: "practiceClock"
                anchors.verticalCenter: parent.verticalCenter
                startTime: vm.startTime
                color: bar.resolvedForeground
                font.pixelSize: 17
                font.weight: Font.Medium
            }
            Label {
                objectName: "practicePosition"
                anchors.verticalCenter: parent.verticalCenter
                text: vm.positionText
                color: bar.resolvedForeground
                font.pixelSize: 17
                visible: vm.totalQuestions > 0
            }
        }

        BarIconButton {
            objectName: "answerCardButton"
            iconName: "grid_view"
            tipText: "答题卡"
            iconColor: bar.resolvedForeground
            enabled: vm.routeReady
            onClicked: vm.toggleAnswerCard()
        }
        BarIconButton {
            objectName: "settingsButton"
            iconName: "settings"
            tipText: "设置"
            iconColor: bar.resolvedForeground
            enabled: vm.routeReady
            onClicked: settingsSheet.open()
        }
    }

    // Bar buttons never take the keyboard focus: the arrow keys stay with the pager.
    component BarIconButton: ToolButton {
        id: barIcon
        focusPolicy: Qt.NoFocus
        property string iconName
        property string tipText
        property color iconColor: "white"
        implicitWidth: 44
        implicitHeight: 44
        ToolTip.visible: hovered
        ToolTip.text: tipText
        Accessible.name: tipText
        contentItem: Icon { name: barIcon.iconName; size: 22; color: barIcon.iconColor }
    }

    LogoutBanner {
        id: banner
        anchors { left: parent.left; right: parent.right; top: bar.bottom }
        visible: vm.logoutBannerShown
        height: visible ? implicitHeight : 0
        reason: vm.logoutReason
    }

    ProgressBar {
        id: progressLine
        objectName: "practiceProgress"
        anchors { left: parent.left; right: parent.right; top: banner.bottom }
        visible: vm.totalQuestions > 0
        height: visible ? 3 : 0
        from: 0; to: 1
        value: vm.progress
        background: Rectangle { color: Theme.surfaceContainerHighest }
        contentItem: Item {
            Rectangle {
                width: progressLine.visualPosition * parent.width
                height: parent.height
                color: Theme.primary
            }
        }
    }

    // --- body ----------------------------------------------------------------------
    Rectangle {
        id: body
        anchors { left: parent.left; right: parent.right; top: progressLine.bottom; bottom: bottomBar.top }
        color: Theme.surfaceContainerLowest

        BusyIndicator {
            anchors.centerIn: parent
            running: vm.bodyState === "loading"
            visible: running
        }

        ColumnLayout {
            objectName: "practiceError"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            visible: vm.bodyState === "error"
            spacing: 12
            Icon { Layout.alignment: Qt.AlignHCenter; name: "error_outline"; size: 64; color: Theme.error }
            Label {
                Layout.fillWidth: true
                text: "加载失败: " + vm.errorText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.pixelSize: 15
                color: Theme.onSurface
            }
            Button {
                Layout.alignment: Qt.AlignHCenter
                text: "返回"
                onClicked: vm.back()
            }
        }

        ColumnLayout {
            objectName: "practiceEmpty"
            anchors.centerIn: parent
            visible: vm.bodyState === "empty"
            spacing: 12
            Icon { Layout.alignment: Qt.AlignHCenter; name: "quiz"; size: 64; color: Theme.outline }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "没有题目数据"
                font.pixelSize: 16
                color: Theme.onSurfaceVariant
            }
        }

        Loader {
            id: pagerLoader
            anchors.fill: parent
            active: vm.bodyState === "ready"
            focus: true
            // The arrow keys page from the start, without a click first.
            onLoaded: item.forceActiveFocus()
            sourceComponent: PracticeQuestionPager {
                objectName: "practicePager"
                controller: vm.pageController
                itemCount: vm.questions.count
                currentIndex: vm.currentIndex
                swipeEnabled: vm.swipeEnabled
                interactionLocked: vm.showAnswerCard
                onPageChanged: (index) => vm.pageSettled(index)
                onNavigateRequest: (index) => vm.goToQuestion(index, true)
                pageDelegate: questionPage
            }
        }

        AnswerCardOverlay {
            objectName: "answerCardOverlay"
            anchors.fill: parent
            visible: vm.bodyState === "ready" && vm.showAnswerCard
            questionStatuses: vm.questions.answerCardStatuses
            currentIndex: vm.currentIndex
            rightCount: vm.rightCount
            onClose: vm.toggleAnswerCard()
            onQuestionTap: (index) => vm.chooseFromAnswerCard(index)
        }
    }

    // One pager page: the question page over its row of the list model. The
    // row is read again only when it changed, so the other pages stay as they are.
    Component {
        id: questionPage
        PracticeQuestionPage {
            id: questionItem
            reciteMode: vm.isReciteMode
            fontMultiple: vm.fontMultiple
            dailyFooterShown: vm.dailyFooterShown
            scrollMemory: questionScrollMemory
            onOptionTapped: (questionIndex, keys) => vm.answerQuestion(questionIndex, keys)

            function refresh() { question = vm.questions.questionAt(pageIndex) }
            onPageIndexChanged: refresh()
            Component.onCompleted: refresh()
            Connections {
                target: vm.questions
                function onDataChanged(topLeft, bottomRight) {
                    if (questionItem.pageIndex >= topLeft.row && questionItem.pageIndex <= bottomRight.row)
                        questionItem.refresh()
                }
                function onModelReset() { questionItem.refresh() }
            }
        }
    }

    // --- bottom bar --------------------------------------------------------------
    Rectangle {
        id: bottomBar
        objectName: "practiceBottomBar"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: column.implicitHeight
        color: Theme.surface

        Rectangle { anchors { left: parent.left; right: parent.right; top: parent.top } height: 1; color: Theme.outlineVariant }

        ColumnLayout {
            id: column
            anchors { left: parent.left; right: parent.right; top: parent.top }
            spacing: 0

            ColumnLayout {
                objectName: "dailyFooter"
                visible: vm.dailyFooterShown
                Layout.fillWidth: true
                Layout.margins: 12
                spacing: 8
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: footerText.implicitHeight + 24
                    radius: 12
                    color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.08)
                    border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.25)
                    ColumnLayout {
                        id: footerText
                        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
                        spacing: 4
                        Label {
                            text: "每日打卡收尾提示"
                            font.pixelSize: 14
                            font.bold: true
                            color: Theme.primary
                        }
                        Label {
                            Layout.fillWidth: true
                            text: vm.dailyFooterHint
                            wrapMode: Text.WordWrap
                            font.pixelSize: 13
                            color: Theme.onSurfaceVariant
                        }
                    }
                }
                FilledButton {
                    objectName: "dailyFooterButton"
                    Layout.fillWidth: true
                    visible: vm.dailyFooterButtonText !== ""
                    enabled: vm.dailyFooterButtonEnabled
                    text: vm.dailyActionBusy ? "" : vm.dailyFooterButtonText
                    onClicked: vm.dailyFooterPressed()
                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 24; height: 24
                        running: vm.dailyActionBusy
                        visible: running
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 60
                spacing: 0
                BarButton {
                    objectName: "previousButton"
                    iconName: "arrow_back_ios_new"
                    tipText: "上一题"
                    enabled: vm.canGoPrevious
                    onClicked: vm.previous()
                }
                BarButton {
                    objectName: "favoriteButton"
                    iconName: vm.currentIsFavorite ? "star" : "star_border"
                    iconColor: vm.currentIsFavorite ? "#FFFFB300" : Theme.onSurfaceVariant
                    tipText: vm.currentIsFavorite ? "取消收藏" : "收藏"
                    enabled: vm.bodyState === "ready"
                    onClicked: vm.toggleFavorite()
                }
                BarButton {
                    objectName: "answerCardBarButton"
                    iconName: "grid_view"
                    tipText: "答题卡"
                    enabled: vm.routeReady
                    onClicked: vm.toggleAnswerCard()
                }
                BarButton {
                    id: reciteButton
                    objectName: "reciteButton"
                    tipText: "背题模式"
                    enabled: vm.routeReady
                    onClicked: vm.toggleReciteMode()
                    contentItem: Item {
                        Rectangle {
                            anchors.centerIn: parent
                            width: 28; height: 28; radius: 6
                            color: vm.isReciteMode ? Theme.primary : "transparent"
                            border.width: 1.5
                            border.color: vm.isReciteMode ? Theme.primary : Theme.onSurfaceVariant
                            Label {
                                anchors.centerIn: parent
                                text: "背"
                                font.pixelSize: 15
                                font.bold: true
                                color: vm.isReciteMode ? Theme.onPrimary : Theme.onSurfaceVariant
                            }
                        }
                    }
                }
                BarButton {
                    objectName: "nextButton"
                    iconName: "arrow_forward_ios"
                    tipText: "下一题"
                    enabled: vm.canGoNext
                    onClicked: vm.next()
                }
            }
        }
    }

    component BarButton: ToolButton {
        id: barButton
        focusPolicy: Qt.NoFocus
        property string iconName
        property string tipText
        property color iconColor: Theme.onSurfaceVariant
        Layout.fillWidth: true
        Layout.fillHeight: true
        ToolTip.visible: hovered
        ToolTip.text: tipText
        Accessible.name: tipText
        contentItem: Icon {
            name: barButton.iconName
            size: 24
            color: barButton.iconColor
            opacity: barButton.enabled ? 1 : 0.35
        }
    }

    // --- settings sheet ------------------------------------------------------------
    Popup {
        id: settingsSheet
        objectName: "settingsSheet"
        Material.accent: Theme.primary
        parent: page
        modal: true
        width: Math.min(page.width, 640)
        x: (page.width - width) / 2
        y: page.height - height
        padding: 20
        topPadding: 12
        background: Rectangle {
            color: Theme.surface
            radius: 20
            // Square lower corners: the sheet stands on the window's edge.
            Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 20; color: parent.color }
        }
        enter: Transition { NumberAnimation { property: "y"; from: page.height; to: page.height - settingsSheet.height; duration: 200; easing.type: Easing.OutCubic } }

        contentItem: ColumnLayout {
            spacing: 12
            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: "设置"
                    font.pixelSize: 20
                    font.bold: true
                    color: Theme.onSurface
                }
                ToolButton {
                    objectName: "settingsClose"
                    contentItem: Icon { name: "close"; size: 22; color: Theme.onSurfaceVariant }
                    Accessible.name: "关闭"
                    onClicked: settingsSheet.close()
                }
            }
            Label {
                text: "字体大小"
                font.pixelSize: 16
                font.weight: Font.Medium
                color: Theme.onSurface
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Label { text: "A"; font.pixelSize: 14; color: Theme.onSurfaceVariant }
                Slider {
                    id: fontSlider
                    objectName: "fontSlider"
                    Layout.fillWidth: true
                    from: 0.8; to: 2.0; stepSize: 0.1
                    snapMode: Slider.SnapAlways
                    value: vm.fontMultiple
                    onMoved: vm.setFontMultiple(value)
                    ToolTip {
                        parent: fontSlider.handle
                        visible: fontSlider.pressed
                        text: vm.fontPercentText
                    }
                }
                Label { text: "A"; font.pixelSize: 24; color: Theme.onSurfaceVariant }
            }
            Label {
                objectName: "fontPercent"
                Layout.alignment: Qt.AlignHCenter
                text: "当前: " + vm.fontPercentText
                font.pixelSize: 14
                color: Theme.onSurfaceVariant
            }
            RowLayout {
                Layout.fillWidth: true
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { text: "左右滑动切题"; font.pixelSize: 16; color: Theme.onSurface }
                    Label {
                        Layout.fillWidth: true
                        text: "支持触摸、鼠标拖拽和触控板横滑"
                        font.pixelSize: 13
                        color: Theme.onSurfaceVariant
                        wrapMode: Text.WordWrap
                    }
                }
                AppSwitch {
                    objectName: "swipeSwitch"
                    checked: vm.swipeEnabled
                    onToggled: vm.setSwipeEnabled(checked)
                }
            }
            Item { Layout.preferredHeight: 8 }
        }
    }

    SnackBar {
        id: snack
        parent: page
        bottomSpacing: bottomBar.height + 16
    }
}
