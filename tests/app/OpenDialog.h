// Finds the modal dialog of a type that is open now: the window tests call
// it from a timer that fires inside the dialog's own event loop, to read or
// answer the real dialog.
#pragma once

#include <QApplication>
#include <QWidget>

namespace lantrevo::test {

template <typename T>
T* openDialog() {
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) return dialog;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

}  // namespace lantrevo::test
