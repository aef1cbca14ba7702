/*
 * Maps the command line's first argument to text printed in place of starting a mode: the help
 * text for --help or -h, one version line built from ProgramVersion for --version, and nothing for
 * anything else.
 */
#include "app/ProgramInfo.h"

#include "core/base/ProgramVersion.h"

namespace quelnet {

namespace {

// help2man turns this text into the manual page quelnet(1) (docs/man): the
// first line is the usage, lines ending in a colon start sections.
const char* const HelpText =
    "Użycie: quelnet [PRZEŁĄCZNIK]\n"
    "Wirtualny panel sterowania sterowników Quelnet i ich okna serwisowe.\n"
    "\n"
    "Przełączniki (tylko pierwszy argument, zapisany dokładnie tak jak tutaj):\n"
    "  (brak)       panel w trybie pracy: odpytuje sterowniki i przełącza wyjścia\n"
    "  -k           edytor panelu z przybornikiem\n"
    "  -u           aktualizacja oprogramowania sterownika\n"
    "  -u -dravin   aktualizacja w trybie serwisowym: także sterowniki poniżej\n"
    "               wersji 4, z wyborem języka\n"
    "  -r           strony WWW i grafiki użytkownika w pamięci DataFlash\n"
    "  -b           kopia zapasowa ustawień sterownika\n"
    "  -x           rozszerzenia (puste okno na przyszłe dodatki)\n"
    "  -h, --help   pokazuje ten opis i kończy pracę\n"
    "  --version    pokazuje wersję programu i kończy pracę\n"
    "\n"
    "Każdy inny pierwszy argument uruchamia panel w trybie pracy. Opcje Qt\n"
    "(np. -style, -platform) można podać po przełączniku.\n";

} // namespace

std::optional<QString> ProgramInfoText(const QStringList& arguments) {
    // Index 0 is the program name. With no further argument, first is an empty QString that
    // matches no switch, so the result is nullopt. Comparison is exact and case-sensitive, so "-H"
    // or "--help=x" start a mode.
    const QString first = arguments.size() > 1 ? arguments.at(1) : QString();
    if (first == QLatin1String("--help") || first == QLatin1String("-h"))
        return QString::fromUtf8(HelpText);
    if (first == QLatin1String("--version"))
        return QStringLiteral("quelnet %1\n").arg(QLatin1String(ProgramVersion));
    return std::nullopt;
}

} // namespace quelnet
