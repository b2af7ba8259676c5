import QtQuick
import QtQuick.Layouts
import Brindock

// One text cell of a list row or, with isHeader, one column title.
Item {
    id: ventilationCardItem

    property string textContent
    property bool isHeader: false

    Layout.fillWidth: true
    Layout.fillHeight: true
    Layout.minimumWidth: 80
    Layout.preferredWidth: 90
    Layout.maximumWidth: 100

    Text {
        id: cellText
        objectName: "cellText"
        // A text too long for the cell ends in an ellipsis on the last line that fits in it.
        anchors.fill: parent
        text: ventilationCardItem.textContent
        // Database texts are never read as markup.
        textFormat: Text.PlainText
        // A title breaks only between words: "Resuscitation" is a little wider than its column.
        wrapMode: ventilationCardItem.isHeader ? Text.WordWrap : Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        // The titles are the program's own and are shown whole.
        elide: ventilationCardItem.isHeader ? Text.ElideNone : Text.ElideRight
        color: ventilationCardItem.isHeader ? Constants.labelColor : Constants.textColor
        font: ventilationCardItem.isHeader ? Constants.fontMenu : Constants.font
    }
}
