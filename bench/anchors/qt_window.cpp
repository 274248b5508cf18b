// The start-up anchor of bench/startup.py: an empty Qt Widgets window of
// the main window's size and title, shown at once. What is left of the
// program's start-up beyond this is the program's own.

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Skyrandel Viewer");
    window.resize(1100, 700);
    window.show();
    return app.exec();
}
