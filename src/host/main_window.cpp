/*
 * Sets the default size and quits the application once the base class has handled a close event
 * and it is still accepted.
 */
#include "host/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>

namespace vantiro {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("mainWindow"));
    resize(kDefaultWidth, kDefaultHeight);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) {
        QCoreApplication::quit();
    }
}

} // namespace vantiro
