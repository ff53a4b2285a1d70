import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellbrook

// The practice screen: app bar, forced-logout banner, progress line, the
// question pager with the answer card and the draft paper over it, and the
// bottom bar with the daily check-in footer. Behaviour lives in PracticePageModel.
// Keyboard: the arrow keys page whenever no overlay is open (the pager takes
// the focus back when one closes), Esc closes the open overlay (the draft
// paper first), Tab reaches every button, Enter and Space press the focused one.
Item {
    id: page
    objectName: "practicePage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    property int entryId: 0

    PracticePageModel {
        id: vm
        arguments: page.arguments || ({})
        router: page.router
        route: page.route
        entryId: page.entryId
        // The screen's messages all report failures.
        onMessage: (text) => snack.show(text, undefined, true)
    }
    // The model tells every change of the session at once: these follow only
    // the two overlays opening and closing, so a change elsewhere (a comment
    // thread arriving) takes no focus from the settings sheet.
    readonly property bool answerCardShown: vm.showAnswerCard
    readonly property bool draftPaperShown: vm.showDraftPaper
    // Whatever closed the answer card, the arrow keys page again.
    onAnswerCardShownChanged: if (!answerCardShown && !draftPaperShown) page.focusPager()
    // The draft paper takes the keys while open; closed, they go back to what it covered.
    onDraftPaperShownChanged: {
        if (draftPaperShown) draftOverlay.takeFocus()
        else if (answerCardShown) answerCard.forceActiveFocus()
        else page.focusPager()
    }

    function focusPager() {
        if (pagerLoader.item) pagerLoader.item.takeKeys()
    }

    // Esc that no open overlay took (the answer card and the settings sheet
    // take their own); without an overlay it leaves a text field for the
    // pager, and on the pager it goes on to the page host, which leaves the
    // screen as the back arrow does (asking first).
    Keys.onEscapePressed: (event) => {
        if (vm.closeOverlay()) return
        const pager = pagerLoader.item
        event.accepted = pager !== null && page.Window.activeFocusItem !== pager
                         && page.Window.activeFocusItem !== pager.listView
        if (event.accepted) page.focusPager()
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
                // Large text (19 px bold), legible on every theme's bar.
                font.pixelSize: 19
                font.bold: true
            }
            Label {
                objectName: "practicePosition"
                anchors.verticalCenter: parent.verticalCenter
                text: vm.positionText
                color: bar.resolvedForeground
                font.pixelSize: 19
                font.bold: true
                visible: vm.totalQuestions > 0
            }
            // Answers kept on this computer until the server takes them.
            Rectangle {
                objectName: "pendingUploads"
                anchors.verticalCenter: parent.verticalCenter
                visible: vm.pendingUploadsText !== ""
                width: pendingRow.implicitWidth + 16
                height: 26
                radius: 13
                color: Theme.withAlpha(bar.resolvedForeground, 0.16)
                Row {
                    id: pendingRow
                    anchors.centerIn: parent
                    spacing: 4
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "cloud_upload"
                        size: 16
                        color: bar.resolvedForeground
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: vm.pendingUploadsText
                        color: bar.resolvedForeground
                        font.pixelSize: 13
                    }
                }
            }
        }

        BarIconButton {
            objectName: "draftPaperButton"
            iconName: "edit"
            tipText: "草稿纸"
            iconColor: bar.resolvedForeground
            enabled: vm.bodyState === "ready"
            onClicked: vm.toggleDraftPaper()
            // Marked while the draft paper is open.
            Rectangle {
                z: -1
                anchors { fill: parent; margins: 4 }
                radius: height / 2
                visible: vm.showDraftPaper
                color: Theme.withAlpha(bar.resolvedForeground, 0.22)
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

    // Bar buttons take the focus from Tab only: a click leaves the arrow keys with the pager.
    component BarIconButton: IconButton {
        id: barIcon
        focusPolicy: Qt.TabFocus
        property alias tipText: barIcon.label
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
                color: Theme.accent
            }
        }
    }

    // Answers the server refused, and a local queue that cannot keep answers.
    Column {
        id: uploadNotices
        anchors { left: parent.left; right: parent.right; top: progressLine.bottom }
        Rectangle {
            objectName: "setAsideNotice"
            width: parent.width
            height: visible ? 44 : 0
            visible: vm.setAsideText !== ""
            color: Theme.failureContainer
            RowLayout {
                anchors { fill: parent; leftMargin: Theme.spacingLarge; rightMargin: Theme.spacingSmall }
                spacing: Theme.spacingSmall
                Icon { name: "cloud_off"; size: 20; color: Theme.onFailureContainer }
                Label {
                    Layout.fillWidth: true
                    text: vm.setAsideText
                    color: Theme.onFailureContainer
                    font.pixelSize: 14
                    elide: Text.ElideRight
                }
                TextButton {
                    objectName: "retryUploadsButton"
                    text: "重试"
                    focusPolicy: Qt.TabFocus
                    textColor: Theme.onFailureContainer
                    onClicked: vm.retryUploads()
                }
            }
        }
        Rectangle {
            objectName: "offlineKeepingNotice"
            width: parent.width
            height: visible ? offlineLabel.implicitHeight + 16 : 0
            visible: vm.offlineKeepingText !== ""
            color: Theme.surfaceContainerHigh
            RowLayout {
                anchors { fill: parent; leftMargin: 16; rightMargin: 16 }
                spacing: 8
                Icon { name: "warning"; size: 18; color: Theme.failure }
                Label {
                    id: offlineLabel
                    Layout.fillWidth: true
                    text: vm.offlineKeepingText
                    color: Theme.onSurface
                    font.pixelSize: 13
                    wrapMode: Text.WordWrap
                }
            }
        }
    }

    // --- body ----------------------------------------------------------------------
    Rectangle {
        id: body
        anchors { left: parent.left; right: parent.right; top: uploadNotices.bottom; bottom: bottomBar.top }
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
            Icon { Layout.alignment: Qt.AlignHCenter; name: "error_outline"; size: 64; color: Theme.failure }
            Label {
                Layout.fillWidth: true
                text: "加载失败: " + vm.errorText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.pixelSize: 15
                color: Theme.onSurface
            }
            // A saved attempt that could not be read: try again, or start a new
            // attempt (the saved one stays as it is).
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                visible: vm.resumeFailed
                spacing: 12
                FilledButton {
                    objectName: "retryResumeButton"
                    text: "重试"
                    onClicked: vm.retryResume()
                }
                FilledButton {
                    objectName: "startNewAttemptButton"
                    text: "重新开始"
                    fillColor: Theme.secondaryContainer
                    textColor: Theme.onSecondaryContainer
                    onClicked: vm.startNewAttempt()
                }
            }
            FilledButton {
                objectName: "errorBackButton"
                Layout.alignment: Qt.AlignHCenter
                text: "返回"
                // Beside a retry it is the lesser way out.
                fillColor: vm.resumeFailed ? "transparent" : Theme.accent
                textColor: vm.resumeFailed ? Theme.onSurface : Theme.onAccent
                onClicked: vm.back()
            }
        }

        ColumnLayout {
            objectName: "practiceEmpty"
            anchors.centerIn: parent
            visible: vm.bodyState === "empty"
            spacing: 12
            Icon { Layout.alignment: Qt.AlignHCenter; name: "quiz"; size: 64; color: Theme.onSurfaceVariant }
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
                model: vm.questions
                currentIndex: vm.currentIndex
                swipeEnabled: vm.swipeEnabled
                interactionLocked: vm.showAnswerCard || vm.showDraftPaper
                onPageChanged: (index) => vm.pageSettled(index)
                onNavigateRequest: (index) => vm.goToQuestion(index, true)
                pageDelegate: questionPage
            }
        }

        AnswerCardOverlay {
            id: answerCard
            objectName: "answerCardOverlay"
            anchors.fill: parent
            visible: vm.bodyState === "ready" && vm.showAnswerCard
            // Open, it takes the keys: Esc closes it, Tab walks its buttons.
            onVisibleChanged: if (visible) forceActiveFocus()
            questionStatuses: vm.questions.answerCardStatuses
            currentIndex: vm.currentIndex
            rightCount: vm.rightCount
            onClose: vm.toggleAnswerCard()
            onQuestionTap: (index) => vm.chooseFromAnswerCard(index)
        }

        DraftPaperOverlay {
            id: draftOverlay
            objectName: "draftPaperOverlay"
            anchors.fill: parent
            visible: vm.bodyState === "ready" && vm.showDraftPaper
            draftPaper: vm.draftPaper
            onCloseRequested: vm.closeDraftPaper()
        }
    }

    // One pager page: the question page over its row of the question list.
    Component {
        id: questionPage
        PracticeQuestionPage {
            questions: vm.questions
            screen: vm
            reciteMode: vm.isReciteMode
            fontMultiple: vm.fontMultiple
            dailyFooterShown: vm.dailyFooterShown
            scrollMemory: questionScrollMemory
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

        // The footer and the buttons keep to the reading column; the bar spans the window.
        ColumnLayout {
            id: column
            anchors { top: parent.top; horizontalCenter: parent.horizontalCenter }
            width: Math.min(parent.width, Theme.readingWidth)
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
                    radius: Theme.radiusMedium
                    color: Theme.withAlpha(Theme.accent, 0.08)
                    border.color: Theme.withAlpha(Theme.accent, 0.4)
                    ColumnLayout {
                        id: footerText
                        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
                        spacing: 4
                        Label {
                            text: "每日打卡收尾提示"
                            font.pixelSize: 14
                            font.bold: true
                            color: Theme.accent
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
                    focusPolicy: Qt.TabFocus
                    Layout.fillWidth: true
                    visible: vm.dailyFooterButtonText !== ""
                    enabled: vm.dailyFooterButtonEnabled
                    busy: vm.dailyActionBusy
                    text: vm.dailyFooterButtonText
                    onClicked: vm.dailyFooterPressed()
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
                    iconColor: vm.currentIsFavorite ? Theme.warning : Theme.onSurfaceVariant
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
                            color: vm.isReciteMode ? Theme.accent : "transparent"
                            border.width: 1.5
                            border.color: vm.isReciteMode ? Theme.accent : Theme.onSurfaceVariant
                            Label {
                                anchors.centerIn: parent
                                text: "背"
                                font.pixelSize: 15
                                font.bold: true
                                color: vm.isReciteMode ? Theme.onAccent : Theme.onSurfaceVariant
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

    // Focus only from Tab, as the app bar's buttons.
    component BarButton: IconButton {
        id: barButton
        focusPolicy: Qt.TabFocus
        property alias tipText: barButton.label
        Layout.fillWidth: true
        Layout.fillHeight: true
        iconSize: 24
        background: Rectangle {
            radius: Theme.radiusMedium
            color: Theme.withAlpha(Theme.onSurface, barButton.down ? 0.12 : (barButton.hovered ? 0.06 : 0))
            FocusRing { target: barButton; gap: -6 }
        }
    }

    // --- settings sheet ------------------------------------------------------------
    Popup {
        id: settingsSheet
        objectName: "settingsSheet"
        Material.accent: Theme.accent
        parent: page
        modal: true
        width: Math.min(page.width, 640)
        x: (page.width - width) / 2
        y: page.height - height
        padding: 20
        topPadding: 12
        // Esc closes it (the popup's own rule); closed, the arrow keys page again.
        focus: true
        onClosed: page.focusPager()
        background: Rectangle {
            color: Theme.cardColor
            radius: Theme.radiusLarge
            // Square lower corners: the sheet stands on the window's edge.
            Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: Theme.radiusLarge; color: parent.color }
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
                IconButton {
                    objectName: "settingsClose"
                    focusPolicy: Qt.TabFocus
                    iconName: "close"
                    label: "关闭"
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
                    FocusRing {}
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
