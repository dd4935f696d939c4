// The floor for the CPU-while-playing benchmark: the least a Qt Widgets
// window does to show a changing number once a second, as the player's
// position caption does. It reaches the screen the way the player does.
#include "player/main/window/qt_setup.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

int main(int argc, char** argv) {
    tunavo::prepareQt();
    QApplication app(argc, argv);
    QWidget window;
    window.resize(378, 460);
    QLabel caption(QStringLiteral("0"), &window);
    caption.setGeometry(120, 56, 60, 13);
    caption.setAutoFillBackground(true);
    int position = 0;
    QTimer tick;
    tick.setInterval(1000);
    QObject::connect(&tick, &QTimer::timeout, &caption, [&] {
        position += 1000;
        caption.setText(QString::number(position));
    });
    tick.start();
    window.show();
    return app.exec();
}
