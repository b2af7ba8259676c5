import QtQuick
import QtTest
import content

// Every type of the content module loads in the real engine without a warning. The names the
// types reach through the context chain are provided here.
StandInWindow {
    id: window

    Item {
        id: ventilationList
        property ListModel initialList: ListModel {}
    }

    ListModel {
        id: shownList
        ListElement { ventilationIsFavorite: false; ventilationIsSelected: false; ventilationId: 1 }
    }

    Component { id: app; App {} }
    Component { id: screen01; Screen01 {} }
    Component { id: mainView; MainView {} }
    Component { id: mainMenu; MainMenu {} }
    Component { id: mainMenuButton; MainMenuButton { function functionOnClicked() {} } }
    Component { id: deviceBox; DeviceBox {} }
    Component { id: diagnosticDialog; DiagnosticDialog {} }
    Component { id: actionButton; ActionButton { function onActionClicked() {} } }
    Component { id: favoriteButton; FavoriteButton { lstvModel: shownList; listId: 0; ventilationId: 1 } }
    Component { id: ventilationCard; VentilationCard { lstvModel: shownList; listId: 0; ventilationId: 1 } }
    Component { id: ventilationCheckBoxItem; VentilationCheckBoxItem { lstvModel: shownList; listId: 0; ventilationId: 1 } }
    Component { id: ventilationsFilters; VentilationsFilters {} }
    Component { id: ventilationsList; VentilationsList {} }
    Component { id: ventilationsTools; VentilationsTools {} }
    Component { id: ventilationsView; VentilationsView {} }
    Component { id: paginationButton; PaginationButton { function clickAction(value) {} } }
    Component { id: infosView; InfosView {} }
    Component { id: infosButton; InfosButton { function functionOnClicked() {} } }
    Component { id: settingsView; SettingsView {} }
    Component { id: ventilationListHeader; VentilationListHeader {} }
    Component { id: ventilationCardItem; VentilationCardItem {} }
    Component { id: focusFrame; FocusFrame {} }

    TestCase {
        name: "ContentTypes"
        when: windowShown

        function init() {
            failOnWarning(/.?/)
        }

        function test_create_data() {
            return [
                { tag: "App", component: app },
                { tag: "Screen01", component: screen01 },
                { tag: "MainView", component: mainView },
                { tag: "MainMenu", component: mainMenu },
                { tag: "MainMenuButton", component: mainMenuButton },
                { tag: "DeviceBox", component: deviceBox },
                { tag: "DiagnosticDialog", component: diagnosticDialog },
                { tag: "ActionButton", component: actionButton },
                { tag: "FavoriteButton", component: favoriteButton },
                { tag: "VentilationCard", component: ventilationCard },
                { tag: "VentilationCheckBoxItem", component: ventilationCheckBoxItem },
                { tag: "VentilationsFilters", component: ventilationsFilters },
                { tag: "VentilationsList", component: ventilationsList },
                { tag: "VentilationsTools", component: ventilationsTools },
                { tag: "VentilationsView", component: ventilationsView },
                { tag: "PaginationButton", component: paginationButton },
                { tag: "InfosView", component: infosView },
                { tag: "InfosButton", component: infosButton },
                { tag: "SettingsView", component: settingsView },
                { tag: "VentilationListHeader", component: ventilationListHeader },
                { tag: "VentilationCardItem", component: ventilationCardItem },
                { tag: "FocusFrame", component: focusFrame }
            ]
        }

        function test_create(data) {
            var object = createTemporaryObject(data.component, window)
            verify(object, data.tag)
            compare(data.component.status, Component.Ready)
        }
    }
}
