import QtQuick
import Brindock

Item {
    id: ventilationsView
}
