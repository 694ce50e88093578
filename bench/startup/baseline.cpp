// The toolkit's own cost: a bare Qt window with the same thirteen fields and
// one button as the program, at the same places, doing nothing else.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(616, 429);
    for (int row = 0; row < 4; ++row) {
        (new QLineEdit(&window))->setGeometry(192, 40 + 40 * row, 57, 25);
    }
    for (int row = 0; row < 9; ++row) {
        auto* result = new QLineEdit(&window);
        result->setGeometry(440, 40 + 40 * row, 137, 25);
        result->setEnabled(false);
    }
    (new QPushButton("Calculate", &window))->setGeometry(80, 296, 113, 33);
    window.show();
    return QApplication::exec();
}
