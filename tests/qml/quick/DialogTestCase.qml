import QtQuick
import QtTest

// A TestCase with the tools the dialog tests share: finding the buttons of an open toolkit dialog
// and clicking them once they are laid out.
TestCase {
    // The first visible button with that text below the item (popups live in the window's
    // overlay, a child of its content item).
    function visibleButton(item, text) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (!child.visible)
                continue
            if (child.text === text && child.clicked !== undefined && child.checkable !== undefined)
                return child
            const found = visibleButton(child, text)
            if (found)
                return found
        }
        return null
    }

    // Waits until the item and its ancestors are shown.
    function waitUntilShown(item) {
        tryVerify(function () {
            for (let shown = item; shown; shown = shown.parent) {
                if (!shown.visible)
                    return false
            }
            return true
        }, 5000, "the item is shown")
    }

    // Its buttons side by side: a button box lays them out at the next polish.
    function laidOut(button) {
        if (button.width <= 0 || button.height <= 0)
            return false
        const siblings = button.parent.children
        for (let i = 0; i < siblings.length; ++i) {
            const other = siblings[i]
            if (other !== button && other.visible && other.clicked !== undefined && other.x === button.x)
                return false
        }
        return true
    }

    function clickButton(windowRoot, text) {
        let button = null
        tryVerify(function () {
            button = visibleButton(windowRoot, text)
            return button !== null
        }, 5000, "a visible button \"" + text + "\"")
        waitUntilShown(button)
        tryVerify(function () { return laidOut(button) }, 5000, "the buttons are laid out")
        mouseClick(button)
    }

    // The texts of the Text and Label items below the item, in tree order.
    function textsIn(item) {
        let texts = []
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.textFormat !== undefined && child.text !== undefined && child.visible)
                texts.push(child.text)
            texts = texts.concat(textsIn(child))
        }
        return texts
    }
}
