import QtQuick
import QtQuick.Controls
import Sonvira.Appearance

// A filled text field whose frame lights up with the accent and a check mark when the value is valid.
Item {
    id: root

    property alias text: input.text
    property string hint
    property bool valid: false
    property bool password: false
    property int inputHints: Qt.ImhNone

    // The listener changed the text (not a change from a binding).
    signal edited(string text)
    // Enter or Return: the form is sent.
    signal accepted()

    function takeFocus() {
        input.forceActiveFocus(Qt.OtherFocusReason)
    }

    implicitHeight: input.implicitHeight
    opacity: enabled ? 1 : 0.6

    SoftGlow {
        anchors.centerIn: frame
        width: frame.width + 60
        height: frame.height + 60
        shapeWidth: frame.width
        shapeHeight: frame.height
        cornerRadius: 14
        blur: 14
        color: ThemeProvider.alpha(ThemeProvider.accent, 0.18)
        opacity: root.valid ? 1 : 0
        visible: opacity > 0 // not painted while it cannot be seen
        Behavior on opacity { NumberAnimation { duration: 250 } }
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 14
        color: ThemeProvider.surface
        border.width: root.valid ? 1.8 : 1
        border.color: root.valid ? ThemeProvider.accent : ThemeProvider.border
        Behavior on border.color { ColorAnimation { duration: 250 } }
    }

    TextField {
        id: input
        anchors.left: parent.left
        anchors.right: parent.right
        leftPadding: 16
        rightPadding: 44
        topPadding: 15
        bottomPadding: 15
        font.pixelSize: 15
        color: ThemeProvider.text
        placeholderText: root.hint
        placeholderTextColor: ThemeProvider.textMute
        selectionColor: ThemeProvider.accentSoft
        echoMode: root.password ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•" // the font's own large circle stands out of the line
        inputMethodHints: root.inputHints | (root.password ? Qt.ImhHiddenText | Qt.ImhNoPredictiveText : 0)
        background: null
        onTextEdited: root.edited(text)
        onAccepted: root.accepted()
    }

    Text {
        textFormat: Text.PlainText
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        font.family: "Material Icons"
        font.pixelSize: 20
        text: "\ue86c" // check_circle
        color: ThemeProvider.accent
        scale: root.valid ? 1 : 0
        Behavior on scale {
            NumberAnimation { duration: 300; easing.type: root.valid ? Easing.OutElastic : Easing.InCubic }
        }
    }
}
