/*
 * Walks a window's accessibility tree depth-first, starting from the window's own interface, and
 * collects one report line for each control a user can act on whose accessible name is empty or
 * only whitespace. A node and everything under it is skipped when it is invisible, offscreen, or
 * lies wholly outside the window's frame. The walk does not descend into web engine views.
 * Recursion depth is capped at 40 and each node's children at kMostChildren, so deep trees and
 * huge lists stay bounded.
 */
#include "diagnostics/UnnamedControls.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QWidget>

#include <algorithm>

namespace qlgui::UnnamedControls {

namespace {

// The roles a user can tap, type into or pick from. Only nodes with these roles are reported when
// they have no name.
bool actsOnTouch(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Link:
    case QAccessible::ListItem:
    case QAccessible::TreeItem:
    case QAccessible::Cell:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default: return false;
    }
}

// A short label for the report line. Any role not listed here prints as "role" followed by its
// numeric value.
QString roleName(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button: return QStringLiteral("button");
    case QAccessible::CheckBox: return QStringLiteral("switch");
    case QAccessible::EditableText: return QStringLiteral("field");
    case QAccessible::Link: return QStringLiteral("link");
    case QAccessible::ListItem: return QStringLiteral("list row");
    case QAccessible::Cell: return QStringLiteral("cell");
    case QAccessible::PageTab: return QStringLiteral("tab");
    default: return QStringLiteral("role %1").arg(static_cast<int>(role));
    }
}

// Long lists are walked as far as a screen shows and a little more.
constexpr int kMostChildren = 60;

void walk(QAccessibleInterface* node, const QWidget* window, int depth, QStringList& found) {
    // Stopping past depth 40 bounds the recursion on very deep trees.
    if (!node || !node->isValid() || depth > 40) return;
    const QAccessible::State state = node->state();
    if (state.invisible || state.offscreen) return;
    const QRect at = node->rect();
    // A node with an invalid rect is not filtered here, so nodes without geometry are still
    // checked. The frame is widened by 2 pixels on each side so that controls flush with its edge
    // still count.
    if (at.isValid() && !window->frameGeometry().adjusted(-2, -2, 2, 2).intersects(at)) return;
    if (actsOnTouch(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty()) {
        const QObject* object = node->object();
        QString what = object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("item");
        if (object && !object->objectName().isEmpty()) what += QLatin1Char('#') + object->objectName();
        // The reported position is relative to the window widget's origin, not global screen
        // coordinates.
        const QPoint local = window->mapFromGlobal(at.topLeft());
        found << QStringLiteral("%1 %2 at %3,%4").arg(roleName(node->role()), what).arg(local.x()).arg(local.y());
    }
    // A web page's own content is the page's affair, not the app's controls.
    if (node->object() && node->object()->inherits("QWebEngineView")) return;
    // Only the first kMostChildren children are visited, so later rows of a long list go
    // unchecked.
    const int children = std::min(node->childCount(), kMostChildren);
    for (int i = 0; i < children; ++i) walk(node->child(i), window, depth + 1, found);
}

}  // namespace

// Returns an empty list when nothing is unnamed or when the window has no accessible interface,
// since walk returns at once on null.
QStringList of(QWidget* window) {
    QStringList found;
    walk(QAccessible::queryAccessibleInterface(window), window, 0, found);
    return found;
}

}  // namespace qlgui::UnnamedControls
