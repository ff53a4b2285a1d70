import QtQuick
import Pellbrook

// "笔记": the current subject's questions under the user's own comments, grouped.
GroupedQuestionsPage {
    id: page
    objectName: "notesPage"
    readonly property alias model: notes
    vm: notes
    title: "笔记"
    emptyTitle: "当前没有任何笔记"
    emptyIcon: "note"

    NotesPageModel { id: notes }
}
