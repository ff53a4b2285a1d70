import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The app's own picture picker: the usual places, the folder shown with a way
// up, and its sub-folders and pictures as thumbnails. It starts in the user's
// pictures folder (the home folder when there is none). Keys: the arrows move
// in the grid, Enter opens a folder or takes a picture, Backspace goes up, Esc
// cancels. `picked(file)` gives the picture's file address.
AppDialog {
    id: picker
    objectName: "imagePicker"
    title: "选择图片"
    // Where the next opening starts ("" for the pictures folder).
    property string startFolder
    readonly property alias folders: folderModel
    readonly property alias grid: grid
    signal picked(url file)
    // The entry the grid's cursor is on (read again whenever the folder changes).
    readonly property string currentName: folderModel.folder !== "" ? folderModel.nameAt(grid.currentIndex) : ""
    readonly property bool currentIsFolder: folderModel.folder !== "" && folderModel.isFolderAt(grid.currentIndex)

    width: Math.min(parent ? parent.width - 2 * Theme.spacingXLarge : 720, 760)
    height: Math.min(parent ? parent.height - 2 * Theme.spacingXLarge : 560, 620)

    // Opens a folder or takes the picture at `row`.
    function activate(row) {
        if (row < 0 || row >= folderModel.count) return
        if (folderModel.isFolderAt(row)) {
            folderModel.folder = folderModel.pathAt(row)
            return
        }
        const file = folderModel.fileUrlAt(row)
        picker.close()
        picker.picked(file)
    }
    function takeCurrent() { activate(grid.currentIndex) }

    onAboutToShow: {
        folderModel.folder = startFolder !== "" ? startFolder : folderModel.defaultFolder()
        folderModel.reload()
        grid.currentIndex = folderModel.count > 0 ? 0 : -1
    }
    onOpened: grid.forceActiveFocus(Qt.TabFocusReason)

    ImageFolderModel {
        id: folderModel
        onFolderChanged: grid.currentIndex = count > 0 ? 0 : -1
    }

    contentItem: ColumnLayout {
        spacing: Theme.spacingSmall

        Flow {
            objectName: "pickerPlaces"
            Layout.fillWidth: true
            spacing: Theme.spacingSmall
            Repeater {
                model: folderModel.places
                ChoiceChip {
                    required property var modelData
                    objectName: "place-" + modelData.label
                    text: modelData.label
                    selected: folderModel.folder === modelData.path
                    onClicked: folderModel.folder = modelData.path
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingSmall
            IconButton {
                objectName: "pickerUp"
                iconName: "arrow_upward"
                label: "上一级"
                enabled: folderModel.canGoUp
                onClicked: folderModel.goUp()
            }
            Label {
                objectName: "pickerFolder"
                Layout.fillWidth: true
                text: folderModel.folderText
                elide: Text.ElideMiddle
                font.pixelSize: Theme.fontSizeBody
                color: Theme.onSurface
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: Theme.radiusMedium
            color: Theme.surfaceContainerHigh
            border.width: 1
            border.color: Theme.outlineVariant
            clip: true

            GridView {
                id: grid
                objectName: "pickerGrid"
                anchors.fill: parent
                anchors.margins: Theme.spacingSmall
                model: folderModel
                cellWidth: Math.max(112, Math.floor(width / Math.max(1, Math.floor(width / 128))))
                cellHeight: 132
                keyNavigationEnabled: true
                activeFocusOnTab: true
                boundsBehavior: Flickable.StopAtBounds
                highlightFollowsCurrentItem: false
                ScrollBar.vertical: ScrollBar {}
                Accessible.role: Accessible.List
                Accessible.name: "图片和文件夹"

                Keys.onReturnPressed: picker.takeCurrent()
                Keys.onEnterPressed: picker.takeCurrent()
                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_Backspace
                            || (event.key === Qt.Key_Up && (event.modifiers & Qt.AltModifier))) {
                        folderModel.goUp()
                        event.accepted = true
                    }
                }

                delegate: Item {
                    id: tile
                    required property int index
                    required property string name
                    required property url fileUrl
                    required property bool isFolder
                    readonly property bool current: GridView.isCurrentItem
                    objectName: "pickerTile-" + name
                    width: grid.cellWidth
                    height: grid.cellHeight
                    Accessible.role: Accessible.ListItem
                    Accessible.name: (isFolder ? "文件夹 " : "图片 ") + name

                    Rectangle {
                        id: frame
                        anchors.fill: parent
                        anchors.margins: Theme.spacingTiny
                        radius: Theme.radiusMedium
                        color: tile.current ? Theme.primaryContainer
                                            : (hover.hovered ? Theme.withAlpha(Theme.onSurface, 0.06) : "transparent")
                        border.width: tile.current ? 2 : 0
                        border.color: Theme.primary

                        Item {
                            id: thumbBox
                            anchors { top: parent.top; left: parent.left; right: parent.right; margins: Theme.spacingSmall }
                            height: 80
                            Icon {
                                anchors.centerIn: parent
                                visible: tile.isFolder || thumb.status === Image.Error
                                name: tile.isFolder ? "folder" : "broken_image"
                                size: 48
                                color: tile.current ? Theme.onPrimaryContainer : Theme.onSurfaceVariant
                            }
                            Image {
                                id: thumb
                                anchors.fill: parent
                                visible: !tile.isFolder && status !== Image.Error
                                source: tile.isFolder ? "" : tile.fileUrl
                                sourceSize: Qt.size(160, 160)
                                fillMode: Image.PreserveAspectFit
                                asynchronous: true
                                cache: false
                            }
                        }
                        Label {
                            anchors { top: thumbBox.bottom; topMargin: Theme.spacingTiny; left: parent.left; right: parent.right
                                      leftMargin: Theme.spacingTiny; rightMargin: Theme.spacingTiny }
                            text: tile.name
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WrapAnywhere
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.pixelSize: Theme.fontSizeCaption
                            color: tile.current ? Theme.onPrimaryContainer : Theme.onSurface
                        }
                        FocusRing {
                            target: grid
                            visible: tile.current && grid.activeFocus
                        }
                    }
                    HoverHandler { id: hover }
                    TapHandler {
                        onTapped: grid.currentIndex = tile.index
                        onDoubleTapped: picker.activate(tile.index)
                    }
                }
            }

            ColumnLayout {
                objectName: "pickerEmpty"
                anchors.centerIn: parent
                width: parent.width - 2 * Theme.spacingXLarge
                visible: folderModel.count === 0
                spacing: Theme.spacingSmall
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: folderModel.problem !== "" ? "error_outline" : "photo_library"
                    size: 48
                    color: Theme.onSurfaceVariant
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: folderModel.problem !== "" ? folderModel.problem : "这个文件夹里没有图片"
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.onSurfaceVariant
                }
            }
        }

        Label {
            objectName: "pickerChoice"
            Layout.fillWidth: true
            elide: Text.ElideMiddle
            font.pixelSize: Theme.fontSizeSmall
            color: Theme.onSurfaceVariant
            text: picker.currentName === "" ? "支持 PNG、JPG、BMP、WebP、GIF 图片"
                  : (picker.currentIsFolder ? "按 Enter 打开文件夹：" : "已选：") + picker.currentName
        }
    }

    buttons: [
        TextButton {
            objectName: "pickerCancel"
            text: "取消"
            onClicked: picker.close()
        },
        TextButton {
            objectName: "pickerTake"
            text: picker.currentIsFolder ? "打开" : "选择"
            enabled: picker.currentName !== ""
            onClicked: picker.takeCurrent()
        }
    ]
}
