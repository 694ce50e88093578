#include "ui/form1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // Lets Wayland compositors match the window to its desktop entry.
    QGuiApplication::setDesktopFileName("org.pelorin.Pelorin");
    pelorin::ui::Form1 window;
    window.show();
    return QApplication::exec();
}
