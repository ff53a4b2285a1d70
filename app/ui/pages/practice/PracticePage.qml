import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The practice screen: app bar (PracticeAppBar), forced-logout banner,
// progress line, the notices about unsent answers, the question pager with
// the answer card and the draft paper over it, the bottom bar with the daily
// check-in footer (PracticeBottomBar) and the settings sheet. Behaviour lives
// in PracticePageModel, whose messages reach the window's snack bar.
// Keyboard: the arrow keys page whenever no overlay is open (the pager takes
// the focus back when one closes); a question paged to has the focus on its
// first option or answer field; Esc closes the open overlay (the draft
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
    // Paged to a question from the keyboard: its first option or answer field
    // takes the keys; by pointer, the pager keeps them.
    Connections {
        target: vm
        function onQuestionReached(index, fromKeyboard) {
            if (!pagerLoader.item) return
            if (fromKeyboard) pagerLoader.item.focusPage(index)
            else pagerLoader.item.takeKeys()
        }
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

    PracticeAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        screen: vm
        router: page.router
        onSettingsRequested: settingsSheet.open()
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
    AnswerUploadNotices {
        id: uploadNotices
        anchors { left: parent.left; right: parent.right; top: progressLine.bottom }
        setAsideText: vm.setAsideText
        offlineKeepingText: vm.offlineKeepingText
        onRetry: vm.retryUploads()
    }

    // --- body ----------------------------------------------------------------------
    Rectangle {
        id: body
        anchors { left: parent.left; right: parent.right; top: uploadNotices.bottom; bottom: bottomBar.top }
        color: Theme.surfaceContainerLowest

        // None while the route slides in.
        Spinner {
            anchors.centerIn: parent
            running: vm.routeReady && vm.status === "loading"
        }

        ColumnLayout {
            objectName: "practiceError"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            visible: vm.status === "error"
            spacing: 12
            Icon { Layout.alignment: Qt.AlignHCenter; name: "error_outline"; size: 64; color: Theme.failure }
            Label {
                Layout.fillWidth: true
                text: "加载失败: " + vm.errorText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.pixelSize: Theme.fontSizeBodyLarge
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
            visible: vm.status === "empty"
            spacing: 12
            Icon { Layout.alignment: Qt.AlignHCenter; name: "quiz"; size: 64; color: Theme.onSurfaceVariant }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "没有题目数据"
                font.pixelSize: Theme.fontSizeSubtitle
                color: Theme.onSurfaceVariant
            }
        }

        Loader {
            id: pagerLoader
            anchors.fill: parent
            active: vm.status === "ready"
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
                // Only the arrow keys ask for a page.
                onNavigateRequest: (index) => vm.goToQuestion(index, true, true)
                pageDelegate: questionPage
            }
        }

        AnswerCardOverlay {
            id: answerCard
            objectName: "answerCardOverlay"
            anchors.fill: parent
            visible: vm.status === "ready" && vm.showAnswerCard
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
            visible: vm.status === "ready" && vm.showDraftPaper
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

    PracticeBottomBar {
        id: bottomBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        screen: vm
    }

    PracticeSettingsSheet {
        id: settingsSheet
        parent: page
        screen: vm
        // Closed, the arrow keys page again.
        onClosed: page.focusPager()
    }
}
