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
    // The main window as shown: it asks for 1084 x 661, but its minimum
    // size, set after, raises it to 1100 x 700.
    window.resize(1100, 700);
    window.show();
    return app.exec();
}
