import QtQuick
import Brindock

Item {
    id: infosView
}
