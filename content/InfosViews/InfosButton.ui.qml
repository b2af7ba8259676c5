import QtQuick
import QtQuick.Controls
import Brindock

Button {
    id: control

    property string labelButton: ""
    property string iconPath: ""
    property string textColor: "white"

    text: labelButton
    height: 80
}
