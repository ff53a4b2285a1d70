import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "关于我们": the app's head, four sections and the built-in agreement texts.
Item {
    id: page
    objectName: "aboutUsPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router

    readonly property string agreementText: "欢迎使用青岚学堂应用！在使用本应用前，请仔细阅读以下条款：\n\n"
        + "1. 本应用仅供学习交流使用\n2. 禁止将应用内容用于商业用途\n3. 用户应遵守相关法律法规\n"
        + "4. 我们保留修改服务条款的权利\n\n继续使用本应用即表示您同意以上条款。"
    readonly property string privacyText: "我们非常重视您的隐私保护。本应用在使用过程中可能会收集以下信息：\n\n"
        + "1. 设备信息：用于应用优化和错误分析\n2. 学习数据：用于个性化推荐和学习统计\n"
        + "3. 使用行为：用于改进应用功能\n\n我们承诺不会将您的个人信息泄露给第三方，所有数据仅用于改善用户体验。"

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "关于我们"
        showBack: true
        router: page.router
    }

    ScrollColumn {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        spacing: Theme.spacingXLarge

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 10
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 80
                implicitHeight: 80
                radius: Theme.radiusLarge
                color: Theme.accent
                Icon { anchors.centerIn: parent; name: "quiz"; size: 44; color: Theme.onAccent }
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "Pellbrook 青岚学堂"
                font.pixelSize: Theme.fontSizeHeading
                font.bold: true
                color: Theme.onSurface
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "版本 1.0.0"
                font.pixelSize: Theme.fontSizeBody
                color: Theme.onSurfaceVariant
            }
        }

        Repeater {
            model: [
                { heading: "应用介绍",
                  body: "青岚学堂是一款专为软件资格考试设计的学习应用，提供丰富的题库资源、智能练习模式和详细的解析内容，帮助考生高效备考。" },
                { heading: "主要功能",
                  body: "• 海量题库：涵盖各个科目的历年真题和模拟题\n• 智能练习：AI推荐、错题重练、收藏复习\n"
                        + "• 模拟考试：真实考试环境，全面检验学习成果\n• 学习统计：详细的学习进度和成绩分析\n"
                        + "• 离线学习：支持离线答题，随时随地学习" },
                { heading: "联系我们",
                  body: "如果您在使用过程中遇到任何问题或有任何建议，欢迎通过以下方式联系我们：\n\n"
                        + "邮箱：support@pellbrook.example.com\nQQ群：813 526 704\n微信：pellbrook_helper" },
                { heading: "版权信息",
                  body: "© 2024-2026 青岚学堂（Pellbrook）团队 保留所有权利。\n本应用仅供学习交流使用，题目内容版权归原作者所有。" }
            ]
            delegate: ColumnLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 6
                Label {
                    text: modelData.heading
                    font.pixelSize: Theme.fontSizeTitle
                    font.bold: true
                    color: Theme.onSurface
                }
                Label {
                    Layout.fillWidth: true
                    text: modelData.body
                    wrapMode: Text.Wrap
                    lineHeight: 1.3
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.onSurfaceVariant
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Repeater {
                model: [{ title: "隐私政策", text: page.privacyText, name: "privacyButton" },
                        { title: "用户协议", text: page.agreementText, name: "agreementButton" }]
                delegate: OutlinedButton {
                    required property var modelData
                    objectName: modelData.name
                    Layout.fillWidth: true
                    text: modelData.title
                    onClicked: {
                        textDialog.title = modelData.title
                        textDialog.text = modelData.text
                        textDialog.open()
                    }
                }
            }
        }
    }

    AppDialog {
        id: textDialog
        objectName: "aboutUsTextDialog"
        height: Math.min(parent ? parent.height - 2 * Theme.spacingXLarge : 420, implicitHeight)
        contentItem: ScrollView {
            clip: true
            contentWidth: availableWidth
            Label {
                width: parent.width
                text: textDialog.text
                wrapMode: Text.Wrap
                lineHeight: 1.3
                font.pixelSize: Theme.fontSizeBody
                color: Theme.onSurfaceVariant
            }
        }
        buttons: [
            TextButton {
                text: "确定"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        ]
    }
}
