#include "core/application/applicationidentity.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    Q_INIT_RESOURCE(images);
    QApplication app(argc, argv);
    setApplicationIdentity();
    MainWindow window;
    window.show();
    return app.exec();
}
