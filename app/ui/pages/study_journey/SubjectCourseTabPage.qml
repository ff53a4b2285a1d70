import QtQuick
import Pellbrook

// The study-journey tab: the current subject's course once the tab has been
// opened; a new course is a new page, hiding the tab keeps the loaded one.
Item {
    id: tab
    objectName: "subjectCourseTab"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    property int entryId: 0
    readonly property alias model: vm

    SubjectCourseTabPageModel { id: vm }

    Repeater {
        // One page per course key: another key makes it anew.
        model: vm.courseKey !== "" ? [vm.courseKey] : []
        delegate: StudyJourneyPage {
            width: tab.width
            height: tab.height
            arguments: vm.pageArguments
            active: vm.tabVisible
            route: tab.route
            entryId: tab.entryId
        }
    }
}
