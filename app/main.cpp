// The desktop program: the catalogue of MIDI tunes and the melody search.

#include <QApplication>
#include <QIcon>

#include "MIDIApp.h"
#include "QtMessageBox.h"
#include "Translations.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("MIDI");
    QApplication::setWindowIcon(QIcon(":/icons/midi.svg"));
    InstallQtMessageBoxHandler();
    InstallTranslations(application);

    CMIDIApp theApp;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (!theApp.InitInstance(arguments))
        return 1;
    return QApplication::exec();
}
