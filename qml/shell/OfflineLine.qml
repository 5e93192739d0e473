import QtQuick
import "../widgets"
import Sonvira.Appearance
import Sonvira.Service

// The one word the shell says while the service cannot be reached, in place of a notice per request:
// what still plays, and "Повторить", which asks the service at once. It takes no room while online.
Rectangle {
    id: root
    objectName: "offlineLine"

    visible: ServiceConnection.offline
    height: visible ? Math.max(40, row.implicitHeight + 16) : 0
    radius: ThemeProvider.r(12)
    color: ThemeProvider.surface2
    border.width: 1
    border.color: ThemeProvider.border

    Row {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: "\ue2c1"
            font.family: "Material Icons"
            font.pixelSize: 18
            color: ThemeProvider.textMute
            Accessible.ignored: true
        }
        Text {
            objectName: "offlineText"
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 28 - 2 * row.spacing - retry.implicitWidth
            text: "Нет связи с сервисом — играет то, что сохранено"
            color: ThemeProvider.text
            font.pixelSize: 13
            elide: Text.ElideRight
            wrapMode: Text.Wrap
            maximumLineCount: 2
        }
        TextLink {
            id: retry
            objectName: "offlineRetry"
            anchors.verticalCenter: parent.verticalCenter
            text: "Повторить"
            color: ThemeProvider.accent
            font.weight: 700
            onClicked: ServiceConnection.retry()
        }
    }
}
