// The baseline for the start-up benchmark: the least a Qt Widgets program does
// to show a window of the player's size.
#include <QApplication>
#include <QWidget>

#include <cstdlib>

namespace {

class Window : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override {
        if (const char* v = std::getenv("TUNAVO_EXIT_AFTER_PAINT"); v && *v == '1')
            QCoreApplication::exit(0);
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window window;
    window.resize(378, 460);
    window.show();
    return app.exec();
}
