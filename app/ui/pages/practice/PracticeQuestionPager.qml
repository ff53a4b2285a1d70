import QtQuick
import Pellbrook

// The questions side by side, one page each, over `model` (the screen's
// question list, or any list model or count). Pages by drag (when allowed), by
// the left and right arrow keys (through navigateRequest: the owner decides
// how to move) and by the owner's controller. Only the visible page takes
// input; its neighbours stay built; a new page is reported once it settles.
// `pageDelegate` components declare `property int row`: the model row they show,
// and may declare `function takeArrivalFocus()`, which gives the keyboard focus
// to the page's own first control (false when it has none): focusPage(index).
FocusScope {
    id: root
    property PracticePageController controller
    property var model: 0
    readonly property int itemCount: list.count
    property int currentIndex: 0
    property bool swipeEnabled: true
    property bool interactionLocked: false
    property Component pageDelegate
    readonly property int visibleIndex: logic.visibleIndex
    readonly property alias listView: list

    signal pageChanged(int index)
    signal navigateRequest(int index)

    focus: true
    objectName: "practice-question-pager"

    PracticeQuestionPagerState {
        id: logic
        controller: root.controller
        itemCount: root.itemCount
        currentIndex: root.currentIndex
        interactionLocked: root.interactionLocked
        window: root.Window.window
        onPageSettled: (index) => root.pageChanged(index)
        onNavigateRequested: (index) => root.navigateRequest(index)
    }

    Keys.onPressed: (event) => {
        const editing = logic.isEditingText(root.Window.activeFocusItem)
        // Down from the pager reaches the shown question's first option or answer field.
        if (event.key === Qt.Key_Down && !editing && !root.interactionLocked) {
            const shown = list.itemAtIndex(logic.visibleIndex)
            const content = shown ? shown.content : null
            event.accepted = !!(content && content.takeArrivalFocus && content.takeArrivalFocus())
            return
        }
        event.accepted = logic.handleKey(event.key, editing)
    }

    // A tap anywhere brings the arrow keys back, unless a text field is being edited.
    TapHandler {
        gesturePolicy: TapHandler.DragThreshold
        onTapped: {
            if (!logic.isEditingText(root.Window.activeFocusItem)) root.takeKeys()
        }
    }

    // The arrow keys come here again, also from a field inside a page (which
    // left the focus chain pointing into it).
    function takeKeys() {
        list.focus = false
        root.forceActiveFocus()
    }

    // The keyboard focus to page `index`'s first control, else to the pager.
    // A page takes input only once it is the visible one and the pager is at
    // rest: until then the focus waits a frame or two rather than falling back.
    function focusPage(index, tries) {
        const shown = list.itemAtIndex(index)
        const content = shown ? shown.content : null
        if (content && content.takeArrivalFocus && content.takeArrivalFocus()) return
        if (shown && !shown.enabled && (tries || 0) < 20) {
            arrival.index = index
            arrival.tries = (tries || 0) + 1
            arrival.restart()
            return
        }
        root.takeKeys()
    }
    Timer {
        id: arrival
        property int index: -1
        property int tries: 0
        interval: 16
        onTriggered: root.focusPage(index, tries)
    }

    Connections {
        target: root.controller
        function onAnimateRequested(index) { root.moveTo(index, true) }
        function onJumpRequested(index) { root.moveTo(index, false) }
    }

    function moveTo(index, animated) {
        if (index < 0 || index >= root.itemCount) return
        list.highlightMoveDuration = animated ? 280 : 0
        list.currentIndex = index
        if (!animated) list.positionViewAtIndex(index, ListView.Beginning)
        settleCheck()
    }

    function atRest() {
        return !list.moving && !list.dragging && !list.flicking
            && Math.abs(list.contentX - list.originX - list.currentIndex * list.width) < 0.5
    }

    function settleCheck() {
        const resting = atRest()
        if (root.controller) root.controller.scrolling = !resting
        if (resting) logic.scrollEnded()
    }

    ListView {
        id: list
        anchors.fill: parent
        orientation: ListView.Horizontal
        model: root.model
        interactive: root.swipeEnabled && !root.interactionLocked
        snapMode: ListView.SnapOneItem
        boundsBehavior: Flickable.StopAtBounds
        highlightRangeMode: ListView.StrictlyEnforceRange
        preferredHighlightBegin: 0
        preferredHighlightEnd: width
        highlightMoveDuration: 280
        // The arrow keys are the pager's (handleKey), also when the list holds the
        // focus (an answered option made again leaves it here): paged by the view
        // itself, the new question's options would not take the keys.
        keyNavigationEnabled: false
        // One page on each side stays built (and keeps its state) while out of view.
        cacheBuffer: Math.max(1, width)
        clip: true

        Component.onCompleted: {
            currentIndex = logic.boundedIndex(root.currentIndex)
            positionViewAtIndex(currentIndex, ListView.Beginning)
        }
        onCurrentIndexChanged: {
            if (currentIndex >= 0 && currentIndex !== logic.visibleIndex) logic.visiblePageChanged(currentIndex)
        }
        onMovementStarted: if (root.controller) root.controller.scrolling = true
        onMovementEnded: root.settleCheck()
        onContentXChanged: if (!moving) root.settleCheck()

        delegate: Item {
            id: page
            required property int index
            width: list.width
            height: list.height
            objectName: "practice-page-" + index
            // Only the visible page takes pointer input; none while covered.
            enabled: !root.interactionLocked && logic.visibleIndex === index

            readonly property alias content: pageLoader.item
            Loader {
                id: pageLoader
                anchors.fill: parent
                sourceComponent: root.pageDelegate
                onLoaded: item.row = Qt.binding(() => page.index)
            }
        }
    }
}
