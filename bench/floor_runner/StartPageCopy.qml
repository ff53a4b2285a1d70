import QtQuick
import QtQuick.Controls

// The floor of the idle-memory row: the app's start page as it first shows
// in the default theme at the default window size (title bar, home header
// with its two cards, the entry cards that fit, the tab bar), drawn by plain
// items with literal texts, colours and positions, and nothing behind them.
// Colours are the default theme's values; keep the page in step with the app
// when the start page changes (compare screenshots of the two).
Window {
    width: 800
    height: 800
    visible: true
    flags: Qt.Window | Qt.FramelessWindowHint
    title: "青岚题库"
    color: "#f8f8f8"

    component Glyph: Text {
        property real size: 24
        font.family: "Material Icons"
        font.pixelSize: size
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    component EntryCard: Rectangle {
        property alias title: cardTitle.text
        property alias icon: cardIcon.text
        width: 248
        height: 96
        radius: 8
        color: "#ffffff"
        border.width: 1
        border.color: "#888c94"
        Rectangle {
            x: 104
            y: 15
            width: 40
            height: 40
            radius: 12
            color: "#d2e4ff"
            Glyph { id: cardIcon; anchors.centerIn: parent; color: "#001c3a" }
        }
        Label {
            id: cardTitle
            x: 12
            y: 66
            width: 224
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 14
            color: "#191c20"
        }
    }

    component SectionTitle: Row {
        property alias text: sectionLabel.text
        spacing: 8
        Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 4; height: 18; radius: 2; color: "#006dc1" }
        Label { id: sectionLabel; font.pixelSize: 17; font.bold: true; color: "#191c20" }
    }

    component Tab: Item {
        property alias icon: tabIcon.text
        property alias label: tabLabel.text
        property bool selected: false
        width: 96
        height: 64
        Column {
            anchors.centerIn: parent
            spacing: 4
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 56
                height: 28
                radius: 14
                color: selected ? "#d7e3f8" : "transparent"
                Glyph { id: tabIcon; anchors.centerIn: parent; size: 22; color: selected ? "#111c2b" : "#43474e" }
            }
            Label {
                id: tabLabel
                anchors.horizontalCenter: parent.horizontalCenter
                font.pixelSize: 12
                font.bold: selected
                color: selected ? "#191c20" : "#43474e"
            }
        }
    }

    // The entry sections, cut off by the tab bar.
    Item {
        y: 216
        width: parent.width
        height: 519
        clip: true
        Column {
            x: 16
            y: 16
            spacing: 16
            Column {
                spacing: 12
                SectionTitle { text: "智能练题" }
                Flow {
                    width: 768
                    spacing: 12
                    EntryCard { title: "模拟考试"; icon: "assignment" }
                    EntryCard { title: "每日打卡"; icon: "event_available" }
                    EntryCard { title: "必背100题"; icon: "star" }
                    EntryCard { title: "AI练题"; icon: "psychology" }
                    EntryCard { title: "历年真题"; icon: "history_edu" }
                    EntryCard { title: "考点练题"; icon: "lightbulb" }
                    EntryCard { title: "章节练题"; icon: "menu_book" }
                    EntryCard { title: "模拟机考"; icon: "computer" }
                }
            }
            Column {
                spacing: 12
                SectionTitle { text: "错题复习" }
                Flow {
                    width: 768
                    spacing: 12
                    EntryCard { title: "我的错题"; icon: "error_outline" }
                    EntryCard { title: "我的收藏"; icon: "favorite" }
                    EntryCard { title: "我的笔记"; icon: "note" }
                    EntryCard { title: "我的草稿纸"; icon: "edit" }
                }
            }
        }
    }

    // The title bar and the home header in the bar's colour.
    Rectangle {
        width: parent.width
        height: 216
        color: "#3096fa"

        Text {
            width: 672
            height: 40
            leftPadding: 14
            rightPadding: 14
            text: "青岚题库"
            color: "#ffffff"
            font.pixelSize: 13
            font.weight: Font.DemiBold
            font.letterSpacing: 0.5
            verticalAlignment: Text.AlignVCenter
        }
        Row {
            x: 680
            y: 2
            spacing: 4
            Glyph { width: 36; height: 36; size: 16; color: "#ffffff"; text: "remove" }
            Glyph { width: 36; height: 36; size: 16; color: "#ffffff"; text: "crop_square" }
            Glyph { width: 36; height: 36; size: 16; color: "#ffffff"; text: "close" }
        }

        Rectangle {
            x: 16
            y: 48
            width: chipContent.implicitWidth + 20
            height: 36
            radius: 18
            color: Qt.rgba(1, 1, 1, 0.16)
            Row {
                id: chipContent
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "软设"
                    font.pixelSize: 20
                    font.bold: true
                    color: "#ffffff"
                }
                Glyph { anchors.verticalCenter: parent.verticalCenter; size: 22; color: "#ffffff"; text: "arrow_drop_down" }
            }
        }
        Glyph { x: 688; y: 44; width: 44; height: 44; size: 22; color: "#ffffff"; text: "search" }
        Glyph { x: 740; y: 44; width: 44; height: 44; size: 22; color: "#ffffff"; text: "notifications" }

        Rectangle {
            x: 16
            y: 104
            width: 378
            height: 96
            radius: 8
            color: "#ffffff"
            Column {
                id: progress
                x: 16
                y: 16
                spacing: 8
                Label { text: "练题进度"; font.pixelSize: 13; color: "#43474e" }
                Label { text: "0/58"; font.pixelSize: 26; font.bold: true; color: "#191c20" }
            }
            // Below the figure's line, as the card's column lays it out.
            Rectangle { x: 16; y: progress.y + progress.height + 16; width: 346; height: 4; radius: 2; color: "#e1e2e8" }
        }
        Rectangle {
            x: 406
            y: 104
            width: 378
            height: 96
            radius: 8
            color: "#ffffff"
            Label { id: countdownTitle; x: 16; y: 16; text: "考试倒计时"; font.pixelSize: 13; color: "#43474e" }
            Item {
                x: 16
                y: countdownTitle.y + countdownTitle.height + 8
                width: 346
                height: countdown.height
                Row {
                    id: countdown
                    spacing: 6
                    Glyph { anchors.verticalCenter: parent.verticalCenter; size: 22; color: "#006dc1"; text: "timer" }
                    Label { text: "--"; font.pixelSize: 26; font.bold: true; color: "#191c20" }
                }
                Rectangle {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: filter.implicitWidth + 22
                    height: 30
                    radius: 15
                    color: "transparent"
                    border.width: 1
                    border.color: "#73777f"
                    Row {
                        id: filter
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        Glyph { anchors.verticalCenter: parent.verticalCenter; size: 16; color: "#006dc1"; text: "filter_list" }
                        Label { anchors.verticalCenter: parent.verticalCenter; text: "过滤"; font.pixelSize: 13; color: "#006dc1" }
                    }
                }
            }
        }
    }

    // The tab bar.
    Rectangle { y: 735; width: parent.width; height: 1; color: "#888c94" }
    Rectangle {
        y: 736
        width: parent.width
        height: 64
        color: "#ecedf3"
        Row {
            anchors.centerIn: parent
            Tab { icon: "home"; label: "练题"; selected: true }
            Tab { icon: "file_copy"; label: "资料" }
            Tab { icon: "lightbulb"; label: "需求墙" }
            Tab { icon: "folder"; label: "互助" }
            Tab { icon: "person"; label: "我" }
        }
    }

    // The hairline around the frameless window.
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: "#2e000000"
    }
}
