import QtQuick
import Pellbrook

// "草稿纸": the current subject's questions with a drawing, grouped.
GroupedQuestionsPage {
    id: page
    objectName: "draftsPage"
    readonly property alias model: drafts
    vm: drafts
    title: "草稿纸"
    emptyTitle: "当前没有任何草稿纸"
    emptyIcon: "edit"

    DraftsPageModel { id: drafts }
}
