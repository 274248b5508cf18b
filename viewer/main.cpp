#include "skvMainForm.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Skyrandel Viewer");
    QApplication::setApplicationVersion(FORECASTDESK_VERSION);

    skv::TMainForm mainForm;
    mainForm.show();
    return app.exec();
}
