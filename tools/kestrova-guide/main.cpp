// kestrova-guide: turns the operators' guide from Markdown into the PDF that is
// installed beside the program.
//   kestrova-guide <guide.md> <guide.pdf>
#include "tools/kestrova-guide/GuideRenderer.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Runs during the build, where there may be no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: kestrova-guide <guide.md> <guide.pdf>\n");
        return 2;
    }
    QString error;
    if (!GuideRenderer::renderFile(arguments.at(1), arguments.at(2), &error)) {
        std::fprintf(stderr, "kestrova-guide: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
