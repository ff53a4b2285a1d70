import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Pellbrook

// One navigator: a StackView that follows a router stack (`pages`, bottom
// first). A pushed page slides in from 2.5 % of the width and fades from 0.96
// to 1 (ease-out cubic); a popped one runs the same backwards; the page below
// is not animated. The first page of a navigator, and every page under
// reduced motion, appears at once. Built on the template: the style's own six
// transitions would be made for every navigator only to be replaced here.
T.StackView {
    id: stack
    property var pages: []
    property AppRouter router
    // The root navigator: its first page may lie over the shell.
    property bool isRoot: false
    readonly property bool animated: !PageTransitions.reducedMotion

    onPagesChanged: sync()
    Component.onCompleted: sync()

    Component {
        id: pageComponent
        RoutedPage {}
    }

    function entryId(index) {
        const item = stack.get(index, StackView.DontLoad)
        return item ? item.entry.id : -1
    }
    // Whether something is drawn under this navigator's first page (read from
    // the router itself, which has already changed when the pages change).
    function coversContent() {
        return stack.isRoot && stack.router !== null && stack.router.rootPageCount > stack.pages.length
    }
    function operation(isFirst) {
        return (isFirst && !coversContent()) || !stack.animated ? StackView.Immediate : StackView.PushTransition
    }
    function pushEntries(from) {
        for (let i = from; i < stack.pages.length; ++i) {
            const last = i === stack.pages.length - 1
            const op = last ? operation(stack.depth === 0) : StackView.Immediate
            stack.push(pageComponent, { entry: stack.pages[i], router: stack.router }, op)
        }
    }
    function sync() {
        const ids = stack.pages.map(p => p.id)
        let common = 0
        while (common < stack.depth && common < ids.length && entryId(common) === ids[common]) ++common
        if (common === stack.depth) {
            pushEntries(common)
        } else if (common === ids.length) {
            if (common === 0)
                stack.clear(stack.animated && coversContent() ? StackView.PopTransition : StackView.Immediate)
            else
                stack.pop(stack.get(common - 1), stack.animated ? StackView.PopTransition : StackView.Immediate)
        } else {
            // Another stack in place of this one (go, replace): rebuild it.
            if (common === 0) stack.clear(StackView.Immediate)
            else stack.pop(stack.get(common - 1), StackView.Immediate)
            pushEntries(common)
        }
    }

    pushEnter: Transition {
        ParallelAnimation {
            NumberAnimation {
                property: "x"; from: stack.width * PageTransitions.slideFraction; to: 0
                duration: PageTransitions.duration; easing.type: Easing.OutCubic
            }
            NumberAnimation {
                property: "opacity"; from: PageTransitions.startOpacity; to: 1
                duration: PageTransitions.duration; easing.type: Easing.OutCubic
            }
        }
    }
    // The page below stays where it is, fully drawn, until it is covered.
    pushExit: Transition { PauseAnimation { duration: PageTransitions.duration } }
    popEnter: Transition { PauseAnimation { duration: 0 } }
    popExit: Transition {
        ParallelAnimation {
            NumberAnimation {
                property: "x"; from: 0; to: stack.width * PageTransitions.slideFraction
                duration: PageTransitions.duration; easing.type: Easing.OutCubic
            }
            NumberAnimation {
                property: "opacity"; from: 1; to: PageTransitions.startOpacity
                duration: PageTransitions.duration; easing.type: Easing.OutCubic
            }
        }
    }
    replaceEnter: pushEnter
    replaceExit: pushExit
}
