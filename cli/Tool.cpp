/*
 * Parses the command line against every option any command knows, finds the command by its leading
 * words, rejects options it does not take, resolves the shared password and time-out into Settings
 * and hands an Invocation to the command. --version and --help are answered before any option
 * check, and RunTool turns a failed write of the output into ExitFailed even when the command
 * succeeded. Help text is laid out by a small wrapping family: Wrapped breaks words into lines,
 * OutText handles paragraphs and leading blanks, OutOption puts each option's text in a column.
 */
#include "cli/Tool.h"

#include "cli/CliTexts.h"
#include "cli/Command.h"
#include "cli/CommandRegistry.h"

#include <QCoreApplication>
#include <QFile>

namespace quelnet::cli {

namespace {

// The password used when neither option nor QUELNET_PASSWORD gives one.
const QString FactoryPassword = QStringLiteral("3958");
constexpr int HelpWidth = 80;  // every help line fits a terminal of 80 columns
constexpr int HelpColumn = 30; // where an option's text begins
constexpr int SummaryIndent = 6;

// Offered only by commands whose TakesHostsFile is true, but always among the known options so the
// line can be parsed before the command is known.
QList<OptionSpec> HostsOptions() {
    return {{QStringLiteral("hosts"), QStringLiteral("FILE"), Tx(txt::OptHosts)},
            {QStringLiteral("jobs"), QStringLiteral("N"), Tx(txt::OptJobs)}};
}

// `first` followed by the words of `text`, broken into lines of HelpWidth
// columns; lines after the first begin with `indent` blanks. A word longer
// than a line stands on a line of its own.
QStringList Wrapped(const QString& first, const QString& text, int indent) {
    QStringList lines;
    QString line = first;
    bool bare = true; // no word on the line yet
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        // A bare line takes its first word whatever its length, so an over-long word still gets
        // placed; otherwise a line of 75 columns plus a blank and a 5-letter word makes 81, past
        // 80, and the word starts a new line.
        if (!bare && line.size() + 1 + word.size() > HelpWidth) {
            lines << line;
            line = QString(indent, u' ');
            bare = true;
        }
        line += (bare ? QString() : QStringLiteral(" ")) + word;
        bare = false;
    }
    lines << line;
    return lines;
}

void OutWrapped(Console& console, const QString& first, const QString& text, int indent) {
    for (const QString& line : Wrapped(first, text, indent))
        console.OutLine(line);
}

// Paragraph lines of a text (it may hold line ends of its own), each wrapped.
void OutText(Console& console, const QString& text, int indent = 0) {
    for (const QString& paragraph : text.split(u'\n')) {
        qsizetype lead = 0;
        while (lead < paragraph.size() && paragraph[lead] == u' ')
            ++lead;
        // Leading blanks stay as the first text and set the continuation indent when deeper than
        // indent: "    see x" with indent 0 continues at column 4. An empty paragraph prints one
        // empty line, keeping the text's blank lines.
        OutWrapped(console, paragraph.left(lead), paragraph.mid(lead), int(qMax<qsizetype>(lead, indent)));
    }
}

void OutOption(Console& console, const OptionSpec& o) {
    QString left = "  --" + o.name + (o.TakesValue() ? u' ' + o.valueName : QString());
    if (!o.shortName.isNull())
        left += QStringLiteral(", -") + o.shortName;
    // The text column starts at 30; an option part of 29 columns or more would leave no blank
    // before it, so it is printed alone and the text starts at column 30 of the next line.
    if (left.size() >= HelpColumn - 1) { // the text begins on a line of its own
        console.OutLine(left);
        left.clear();
    }
    OutWrapped(console, left.leftJustified(HelpColumn), o.help, HelpColumn);
}

void PrintOptions(Console& console, const QString& heading, const QList<OptionSpec>& options) {
    // An empty list prints nothing, not even the heading.
    if (options.isEmpty())
        return;
    console.OutLine(heading);
    for (const OptionSpec& o : options)
        if (!o.help.isEmpty()) // options without a text are test seams, not listed
            OutOption(console, o);
    console.OutLine(QString());
}

void PrintFooter(Console& console, bool controllers) {
    if (controllers) {
        OutText(console, Tx(txt::HostHelp));
        OutText(console, Tx(txt::PasswordHelp));
    }
    OutText(console, Tx(txt::ExitHelp));
}

OptionSpec HelpSpec() {
    return {QStringLiteral("help"), {}, Tx(txt::OptHelp), u'h'};
}

QList<OptionSpec> ToolOptions() {
    return {HelpSpec(), {QStringLiteral("version"), {}, Tx(txt::OptVersion)}};
}

void PrintToolHelp(Console& console, const std::vector<std::unique_ptr<Command>>& commands) {
    console.OutLine(Tx(txt::ToolTitle));
    console.OutLine(Tx(txt::Usage));
    console.OutLine(QString());
    console.OutLine(Tx(txt::CommandsHeading));
    for (const auto& c : commands) {
        console.OutLine("  " + c->Name() + u' ' + c->Operands());
        OutWrapped(console, QString(SummaryIndent, u' '), c->Summary(), SummaryIndent);
    }
    console.OutLine(QString());
    PrintOptions(console, Tx(txt::ToolOptionsHeading), ToolOptions());
    PrintFooter(console, true);
    OutText(console, Tx(txt::HelpHint));
}

void PrintCommandHelp(Console& console, const Command& c) {
    // Usage lines continue at column 7; the host and password texts of the footer appear only when
    // the command takes the password options.
    OutText(console, Tx(txt::CommandUsage).arg(c.Name(), c.Operands()), 7);
    OutText(console, c.Summary());
    if (!c.Details().isEmpty())
        OutText(console, c.Details());
    console.OutLine(QString());
    QList<OptionSpec> own = c.Options();
    if (c.TakesHostsFile())
        own += HostsOptions();
    PrintOptions(console, Tx(txt::OptionsHeading), own);
    PrintOptions(console, Tx(txt::CommonHeading), SharedOptions(c.SharedOptionsTaken()));
    PrintFooter(console, c.SharedOptionsTaken() & SharedPassword);
}

// Every option any command takes, for reading the line before the command is known.
QList<OptionSpec> KnownOptions(const std::vector<std::unique_ptr<Command>>& commands) {
    // ~0 sets every SharedOption bit, so all shared options are known; a command option whose name
    // is already known is not added again, so each name reaches the parser once and the first spec
    // of a name wins.
    QList<OptionSpec> known = ToolOptions() + SharedOptions(~0) + HostsOptions();
    for (const auto& c : commands)
        for (const OptionSpec& o : c->Options())
            if (std::none_of(known.begin(), known.end(),
                             [&](const OptionSpec& k) { return k.name == o.name; }))
                known << o;
    return known;
}

// The command whose words begin the line, the longest match first.
Command* FindCommand(const std::vector<std::unique_ptr<Command>>& commands, const QStringList& words) {
    Command* found = nullptr;
    for (const auto& c : commands) {
        const QStringList w = c->Words();
        // The line's first words must equal the command's words; a line shorter than them never
        // matches. With "panel check x", both "panel" and "panel check" match and the longer wins;
        // of equally long matches the first listed stays.
        if (words.mid(0, w.size()) == w && (!found || w.size() > found->Words().size()))
            found = c.get();
    }
    return found;
}

QString OptionNotTaken(const ParsedArguments& args, const Command& c) {
    QStringList allowed;
    for (const OptionSpec& o : ToolOptions() + SharedOptions(c.SharedOptionsTaken()) + c.Options() +
                                   (c.TakesHostsFile() ? HostsOptions() : QList<OptionSpec>{}))
        allowed << o.name;
    // Returns the text for the first option met in args.values that this command does not take,
    // such as --jobs on a command without a hosts list.
    for (auto it = args.values.cbegin(); it != args.values.cend(); ++it)
        if (!allowed.contains(it.key()))
            return Tx(txt::OptionNotHere).arg("--" + it.key(), c.Name());
    return {};
}

int RunCommand(const QStringList& arguments, Console& console);

// Usage errors add the help hint and exit with ExitUsage; Failure below prints only the text and
// exits with ExitFailed.
int Usage(Console& console, const QString& text) {
    console.Err(PrefixedLines(text + u'\n' + Tx(txt::HelpHint)));
    return ExitUsage;
}

int Failure(Console& console, const QString& text) {
    console.Err(PrefixedLines(text));
    return ExitFailed;
}

} // namespace

QList<OptionSpec> SharedOptions(int taken) {
    QList<OptionSpec> options{HelpSpec(), {QStringLiteral("quiet"), {}, Tx(txt::OptQuiet), u'q'}};
    if (taken & SharedJson)
        options << OptionSpec{QStringLiteral("json"), {}, Tx(txt::OptJson)};
    if (taken & SharedYes)
        options << OptionSpec{QStringLiteral("yes"), {}, Tx(txt::OptYes), u'y'};
    if (taken & SharedPassword)
        options << OptionSpec{QStringLiteral("password"), QStringLiteral("TEXT"), Tx(txt::OptPassword)}
                << OptionSpec{QStringLiteral("password-file"), QStringLiteral("FILE"),
                              Tx(txt::OptPasswordFile)};
    if (taken & SharedTimeout)
        options << OptionSpec{QStringLiteral("timeout"), QStringLiteral("MS"), Tx(txt::OptTimeout)};
    return options;
}

QString ResolvePassword(const ParsedArguments& args, QString& error, int& status) {
    const QString fileOption = QStringLiteral("password-file");
    // ExitUsage is the status of any error unless the password file cannot be read; on success
    // error is left untouched.
    status = ExitUsage;
    if (args.Has(QStringLiteral("password")) && args.Has(fileOption)) {
        error = Tx(txt::PasswordTwice);
        return {};
    }
    if (args.Has(QStringLiteral("password")))
        return args.Value(QStringLiteral("password"));
    if (args.Has(fileOption)) {
        QFile file(args.Value(fileOption));
        if (!file.open(QIODevice::ReadOnly)) {
            error = Tx(txt::PasswordFileError).arg(args.Value(fileOption));
            status = ExitFailed; // the line is right; the file is not there
            return {};
        }
        // Only the first line counts, without its trailing CR and LF: "abc\r\n" gives "abc"; an
        // empty file gives an empty password.
        QString first = QString::fromUtf8(file.readLine());
        while (first.endsWith(u'\n') || first.endsWith(u'\r'))
            first.chop(1);
        return first;
    }
    // The variable counts once it is set, even when empty.
    if (qEnvironmentVariableIsSet("QUELNET_PASSWORD"))
        return qEnvironmentVariable("QUELNET_PASSWORD");
    return FactoryPassword;
}

int RunTool(const QStringList& arguments, Console& console) {
    const int status = RunCommand(arguments, console);
    // What was asked for includes its output: a result that could not be
    // written is a failure, whatever the command did.
    const QString failure = console.OutFailure();
    // Output failure matters only on success: a command that already failed keeps its own status
    // and message.
    if (failure.isEmpty() || status != ExitOk)
        return status;
    console.Err(PrefixedLines(Tx(txt::OutputFailed).arg(failure)));
    return ExitFailed;
}

namespace {

int RunCommand(const QStringList& arguments, Console& console) {
    const std::vector<std::unique_ptr<Command>> commands = AllCommands();
    // Parsed against the union of all options, since the command is not known yet; whether this
    // command takes each one is checked later by OptionNotTaken.
    const ParsedArguments args = ParseArguments(arguments, KnownOptions(commands));
    if (!args.error.isEmpty())
        return Usage(console, args.error);
    // --version wins over --help and over any command words.
    if (args.Has(QStringLiteral("version"))) {
        console.OutLine(Tx(txt::ToolVersion).arg(QCoreApplication::applicationVersion()));
        return ExitOk;
    }
    if (args.words.isEmpty()) {
        if (args.Has(QStringLiteral("help"))) {
            PrintToolHelp(console, commands);
            return ExitOk;
        }
        return Usage(console, Tx(txt::NoCommand));
    }
    Command* command = FindCommand(commands, args.words);
    if (!command) {
        // The first words of commands ("panel" of "panel check"): their help
        // when asked for, else which commands they begin.
        QStringList names;
        const Command* only = nullptr;
        // Every command whose words begin with the given ones: "panel" with "panel check" and
        // "panel set" lists both as incomplete; with a single match, --help shows that command's
        // help.
        for (const auto& c : commands)
            if (c->Words().mid(0, args.words.size()) == args.words) {
                names << c->Name();
                only = c.get();
            }
        if (names.size() == 1 && args.Has(QStringLiteral("help"))) {
            PrintCommandHelp(console, *only);
            return ExitOk;
        }
        if (!names.isEmpty())
            return Usage(console, Tx(txt::IncompleteCommand).arg(args.words.join(u' '), names.join(", ")));
        return Usage(console, Tx(txt::UnknownCommand).arg(args.words.first()));
    }
    // Help comes before the option check, so --help with options this command does not take still
    // prints its help.
    if (args.Has(QStringLiteral("help"))) {
        PrintCommandHelp(console, *command);
        return ExitOk;
    }
    Settings settings;
    settings.json = args.Has(QStringLiteral("json"));
    settings.yes = args.Has(QStringLiteral("yes"));
    settings.quiet = args.Has(QStringLiteral("quiet"));
    QString error = OptionNotTaken(args, *command);
    // Option check first, password only when that passed, time-out last; status stays ExitUsage
    // unless the password file could not be read.
    int status = ExitUsage;
    if (error.isEmpty())
        settings.password = ResolvePassword(args, error, status);
    if (error.isEmpty() && args.Has(QStringLiteral("timeout"))) {
        constexpr int MaxTimeout = 600000;
        // Any value ParseInt rejects for the range 1 to 600000 ms is a usage error naming both
        // bounds.
        const std::optional<int> t = ParseInt(args.Value(QStringLiteral("timeout")), 1, MaxTimeout);
        if (t)
            settings.linkTimeoutMs = *t;
        else
            error = Tx(txt::BadNumber).arg(QStringLiteral("--timeout")).arg(1).arg(MaxTimeout);
    }
    if (!error.isEmpty())
        return status == ExitUsage ? Usage(console, error) : Failure(console, error);
    // The operands are the words after the command's own: "get h c1" under "get" leaves "h c1".
    Invocation call(console, args, settings, args.words.mid(command->Words().size()), command->Name());
    return command->Run(call);
}

} // namespace

} // namespace quelnet::cli
