import QtQuick
import Pellbrook

// One shell branch: its own navigator over its own stack.
NavigatorStack {
    id: view
    property int branch
    objectName: "branchNavigator" + branch
    pages: router ? (router.revision, router.branchPages(branch)) : []
}
