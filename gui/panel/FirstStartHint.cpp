/*
 * Builds and shows the text that tells a user with no panel file yet how to begin. FirstStartText
 * names the expected panel file and adds a line about the demonstration panel only when it is
 * given a path to one. InstalledDemoPanel looks for that file under share/quelnet, next to the
 * program's directory. ShowFirstStartHint joins the two into a word-wrapped label that fills the
 * window inside a margin.
 */
#include "gui/panel/FirstStartHint.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

namespace quelnet {

namespace {

// Gap in pixels between the hint and each edge of the window.
constexpr int Margin = 24;

} // namespace

QString FirstStartText(const PanelFileLocation& where, const QString& demoPanel) {
    // Native separators make the path read the way the platform writes it.
    const QString path = QDir::toNativeSeparators(where.Path);
    QString text =
        QStringLiteral("Panel jest jeszcze pusty: nie ma pliku panelu %1.\n\n"
                       "Jak zacząć:\n"
                       "•  Otwórz edytor panelu: w menu „Wirtualny Quelnet” wybierz „Edycja panelu” "
                       "(prawy przycisk myszy na ikonie programu) albo wpisz polecenie quelnet -k.\n"
                       "•  W edytorze dwuklik na pustym panelu otwiera przybornik: przeciągnij z niego "
                       "przyciski, lampki, wskaźniki, napisy i suwaki na panel, a kliknięty element "
                       "ustaw na stronie „Parametry”. Zamknięcie edytora zapisuje panel.\n"
                       "•  Bez sterownika: uruchom symulator poleceniem quelnet-sim --demo (pakiet "
                       "quelnet-sim) i połącz elementy z adresem 127.0.0.1, port 7080, hasło 3958.")
            .arg(path);
    // An empty demoPanel, which InstalledDemoPanel returns when no file is installed, leaves the
    // copy instruction out.
    if (!demoPanel.isEmpty())
        text += QStringLiteral("\n•  Panel demonstracyjny dla symulatora: skopiuj plik %1 do %2 "
                               "i uruchom program ponownie.")
                    .arg(QDir::toNativeSeparators(demoPanel), path);
    return text;
}

QString InstalledDemoPanel() {
    // For example, a program in /usr/bin looks for /usr/share/quelnet/ followed by PanelFileName;
    // cleanPath folds away the "..".
    const QString demo = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                         QStringLiteral("/../share/quelnet/") +
                                         QString::fromLatin1(PanelFileName));
    // A directory or a missing file both count as no demonstration panel.
    return QFileInfo(demo).isFile() ? demo : QString();
}

QLabel* ShowFirstStartHint(QWidget& window, const PanelFileLocation& where) {
    auto* hint = new QLabel(FirstStartText(where, InstalledDemoPanel()), &window);
    hint->setObjectName(QStringLiteral("FirstStartHint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    hint->setTextInteractionFlags(Qt::TextSelectableByMouse); // the commands can be copied
    // The geometry is set once, with no layout, so the label keeps this size unless other code
    // moves it; the caller gets the label back to do so.
    hint->setGeometry(window.rect().adjusted(Margin, Margin, -Margin, -Margin));
    hint->lower(); // below the status bar
    hint->show();
    return hint;
}

} // namespace quelnet
