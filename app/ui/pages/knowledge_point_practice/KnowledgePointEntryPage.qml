import QtQuick
import Pellbrook

// "考点练题": the flat knowledge-point list or the tree, for the current
// subject; choosing another subject may switch between the two.
Item {
    id: page
    objectName: "knowledgePointEntryPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router

    KnowledgePointEntryPageModel { id: vm }

    Loader {
        id: loader
        anchors.fill: parent
        focus: true
        source: vm.useTree ? "KnowledgePointTreePage.qml" : "KnowledgePointPracticePage.qml"
    }
    // Bound, not assigned: the router arrives after the page has loaded its content.
    Binding {
        target: loader.item
        property: "router"
        value: page.router
        when: loader.item !== null
    }
}
