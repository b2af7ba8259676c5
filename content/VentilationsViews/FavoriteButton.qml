import QtQuick
import QtQuick.Controls
import Brindock
import content
import QtQuick.Controls.Material

// The star of a list row: a click toggles the favourite flag in both list models and in the
// database.
RoundButton {
    id: favoriteButton

    property bool isFavorite
    property int ventilationId
    property var lstvModel
    property int listId: -1
    // False while the row is outside the list's visible area: the star takes no keyboard focus
    // and gives up the focus it has.
    property bool reachableByKeyboard: true

    readonly property string filledStar: "qrc:content/images/star_black_fill.png"
    readonly property string emptyStar: "qrc:content/images/star_black.png"

    // The database first: a flag it refuses is not shown (the window says why). Then the row of
    // the shown list: the card's flag, isFavorite and the star follow it through their bindings.
    function toggleFavorite() {
        const favorite = !isFavorite
        if (!dokManager.updateFavorite(ventilationId, favorite)) // qmllint disable unqualified
            return
        if (lstvModel && listId >= 0 && listId < lstvModel.count)
            lstvModel.setProperty(listId, "ventilationIsFavorite", favorite)
        if (isFavorite !== favorite)
            isFavorite = favorite
        const index = ventilationList.initialIndexOf(ventilationId) // qmllint disable unqualified
        if (index >= 0)
            ventilationList.initialList.setProperty(index, "ventilationIsFavorite", favorite) // qmllint disable unqualified
    }

    onClicked: toggleFavorite()
    // Return and Enter press the button, as Space does.
    Keys.onReturnPressed: favoriteButton.clicked()
    Keys.onEnterPressed: favoriteButton.clicked()

    focusPolicy: reachableByKeyboard ? Qt.StrongFocus : Qt.NoFocus
    onReachableByKeyboardChanged: {
        if (!reachableByKeyboard && activeFocus)
            focus = false
    }

    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0

    background: Rectangle {
        implicitWidth: favoriteButton.Material.buttonHeight
        implicitHeight: favoriteButton.Material.buttonHeight
        color: Constants.surfaceColor
        radius: 100
        border.width: 1
        border.color: Constants.lineColor
        opacity: favoriteButton.enabled ? 1 : 0.3
    }

    Image {
        id: starImage
        objectName: "starImage"
        z: 1
        anchors.fill: parent
        anchors.margins: 2
        source: favoriteButton.isFavorite ? favoriteButton.filledStar : favoriteButton.emptyStar
        fillMode: Image.PreserveAspectFit
        smooth: true
        antialiasing: true
    }

    FocusFrame {
        shown: favoriteButton.visualFocus
        aroundRadius: width / 2
    }
}
