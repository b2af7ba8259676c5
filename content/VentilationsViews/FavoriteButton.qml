import QtQuick
import QtQuick.Controls

RoundButton {
    id: favoriteButton

    property bool isFavorite
    property int ventilationId
    property var lstvModel
    property int listId: -1
}
