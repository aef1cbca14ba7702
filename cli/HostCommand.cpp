/*
 * Runs a controller command either on one HOST[:PORT] operand or, with --hosts, on every
 * controller of a hosts file. Run reads the targets and checks operands and input files through
 * the virtual CheckArguments and CheckInputFiles before any link is opened. RunOne and RunBatch
 * then build a HostJob for each target and hand it to RunHost. RunOne works live on the console,
 * with prompts and a redrawn progress line; RunBatch runs up to --jobs worker threads, each with
 * its own link and an in-memory log, puts no question on the terminal, and prints every result in
 * list order at the end.
 */
#include "cli/HostCommand.h"

#include "cli/CliTexts.h"
#include "cli/HostsFile.h"

#include "core/base/InterfaceTexts.h"

#include <QJsonArray>
#include <QThread>
#include <atomic>
#include <memory>
#include <vector>

namespace quelnet::cli {

namespace {

constexpr int DefaultJobs = 4;
// --jobs takes 1 to 64; without it, four controllers are worked on at once.
constexpr int MaxJobs = 64;

QString StatusWord(Outcome outcome) {
    switch (outcome) {
    case Outcome::Ok:
        return Tx(txt::BatchOk);
    case Outcome::Failed:
        return Tx(txt::BatchFailed);
    case Outcome::Refused:
        return Tx(txt::BatchRefused);
    case Outcome::Unacknowledged:
        return Tx(txt::BatchUnacknowledged);
    }
    return {};
}

QString StatusKey(Outcome outcome) {
    switch (outcome) {
    case Outcome::Ok:
        return QStringLiteral("ok");
    case Outcome::Failed:
        return QStringLiteral("failed");
    case Outcome::Refused:
        return QStringLiteral("refused");
    case Outcome::Unacknowledged:
        return QStringLiteral("unacknowledged");
    }
    return {};
}

// One line per controller: its summary, or the first line of its reason.
QString BatchLine(const HostPort& target, const HostResult& r) {
    // A failed controller shows only the first line of its error, so each controller keeps to one
    // line.
    return Tx(txt::BatchLine)
        .arg(target.Text(), StatusWord(r.outcome),
             r.outcome == Outcome::Ok ? r.summary : r.error.section(u'\n', 0, 0));
}

// A failure without a reason of its own takes the job's last box or else the
// last log line that is not a finished step: an error line, or the running
// step (" ...") that was never finished.
void FillError(HostResult& r, const CliMessages& messages, const QStringList& log) {
    // Successes, and failures that already carry an error, are left as they are.
    if (r.outcome == Outcome::Ok || !r.error.isEmpty())
        return;
    // The job's last OK box is preferred to the log.
    if (!messages.Notices().isEmpty()) {
        r.error = messages.Notices().last();
        return;
    }
    // Walks the log backwards, skipping finished steps ending " OK."; the log ["Connect OK.",
    // "Send ..."] gives the not-finished text for "Send", chopped(4) having removed " ...". A log
    // of only finished steps leaves the error empty.
    for (qsizetype i = log.size() - 1; i >= 0 && r.error.isEmpty(); --i) {
        const QString& line = log[i];
        if (line.endsWith(QLatin1String(" ...")))
            r.error = Tx(txt::StepNotFinished).arg(line.chopped(4));
        else if (!line.endsWith(QLatin1String(" OK.")))
            r.error = line;
    }
}

// The results in list order, then the count; the worst outcome decides the status.
int PrintBatch(const Invocation& call, const QList<HostPort>& targets,
               const std::vector<HostResult>& results) {
    int succeeded = 0;
    bool failed = false, refused = false, unacknowledged = false;
    QJsonArray array;
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const HostResult& r = results[size_t(i)];
        succeeded += r.outcome == Outcome::Ok ? 1 : 0;
        failed = failed || r.outcome == Outcome::Failed;
        refused = refused || r.outcome == Outcome::Refused;
        unacknowledged = unacknowledged || r.outcome == Outcome::Unacknowledged;
        if (call.settings.json)
            array.append(ResultJson(targets[i], r));
        else
            call.console.OutLine(BatchLine(targets[i], r));
    }
    const int n = int(targets.size());
    if (call.settings.json)
        call.PrintJson({{QStringLiteral("results"), array},
                        {QStringLiteral("succeeded"), succeeded},
                        {QStringLiteral("total"), n}});
    else
        call.console.OutLine(Tx(txt::BatchSummary).arg(succeeded).arg(n));
    // Any failure gives ExitFailed, then unacknowledged, then refused; one refused and one
    // unacknowledged controller exit with ExitUnacknowledged.
    return failed ? ExitFailed : unacknowledged ? ExitUnacknowledged : refused ? ExitRefused : ExitOk;
}

} // namespace

int ExitStatusOf(Outcome outcome) {
    switch (outcome) {
    case Outcome::Ok:
        return ExitOk;
    case Outcome::Failed:
        return ExitFailed;
    case Outcome::Refused:
        return ExitRefused;
    case Outcome::Unacknowledged:
        return ExitUnacknowledged;
    }
    // A value outside the enumeration counts as a failure.
    return ExitFailed;
}

bool IsUnacknowledged(const QString& linkError) {
    // The link error is recognised by its leading text only.
    return linkError.startsWith(Pl(lt::NoAcknowledge));
}

bool RefusesPassword(TfmCommon& link, const HostPort& target) {
    QString ver, rea, ser, lng;
    QChar boa;
    bool jumper = false;
    // True only when the controller answers the identification query and reports a version from
    // "V4.0.0" on, compared as text; a controller that does not answer gives false.
    return link.CheckMidQuelnet(target.host, target.PortText(), ver, boa, jumper, rea, ser, lng) &&
           QString::compare(ver, QLatin1String("V4.0.0")) >= 0;
}

void MarkUnacknowledged(HostResult& r) {
    r.outcome = Outcome::Unacknowledged;
    const QString hint = Tx(txt::PasswordHint);
    // The hint is added once: on a new line when the error already spans lines, after a space
    // otherwise, or alone when there was no error.
    if (!r.error.contains(hint))
        r.error += (r.error.isEmpty()         ? QString()
                    : r.error.contains(u'\n') ? QStringLiteral("\n")
                                              : QStringLiteral(" ")) +
                   hint;
}

QJsonObject ResultJson(const HostPort& target, const HostResult& result) {
    // Starts from the job's own fields; host, port and status then overwrite any keys of the same
    // names.
    QJsonObject o = result.json;
    o.insert(QStringLiteral("host"), target.host);
    o.insert(QStringLiteral("port"), target.port);
    o.insert(QStringLiteral("status"), StatusKey(result.outcome));
    if (!result.error.isEmpty())
        o.insert(QStringLiteral("error"), result.error);
    return o;
}

QString HostCommand::CheckArguments(const Invocation&, const QStringList& operands, bool) const {
    // By default nothing may follow the host; the first extra word is named in the error.
    return operands.isEmpty() ? QString() : Tx(txt::ExtraArgument).arg(operands.first());
}

QString HostCommand::CheckInputFiles(const Invocation&) const {
    return {};
}

int HostCommand::Run(Invocation& call) {
    QStringList operands = call.operands;
    // --hosts counts only for commands that take a hosts file.
    const bool batch = TakesHostsFile() && call.Has(QStringLiteral("hosts"));
    QList<HostPort> targets;
    QString error;
    // --jobs is checked even for a single controller, so a bad value is a usage error either way.
    const int jobs = call.IntValue(QStringLiteral("jobs"), DefaultJobs, 1, MaxJobs, error);
    if (!error.isEmpty())
        return call.UsageError(error);
    if (batch) {
        // The line is right; the list it names is input like any other file.
        const auto list = ReadHostsFile(call.Value(QStringLiteral("hosts")), error);
        if (!list)
            return call.Failure(error);
        targets = *list;
    } else {
        if (operands.isEmpty())
            return call.UsageError(Tx(TakesHostsFile() ? txt::MissingHostOrList : txt::MissingHost));
        const std::optional<HostPort> target = ParseHostPort(operands.first());
        if (!target)
            return call.UsageError(Tx(txt::BadHost).arg(operands.first()));
        targets << *target;
        // The host is removed so CheckArguments and the job see only the command's own operands.
        operands.removeFirst();
    }
    error = CheckArguments(call, operands, batch);
    if (!error.isEmpty())
        return call.UsageError(error);
    // Input files are checked after the arguments, and an unreadable one is a failure rather than
    // a usage error.
    error = CheckInputFiles(call);
    if (!error.isEmpty())
        return call.Failure(error);
    return batch ? RunBatch(call, targets, jobs, operands) : RunOne(call, targets.first(), operands);
}

int HostCommand::RunOne(const Invocation& call, const HostPort& target, const QStringList& operands) const {
    Console& console = call.console;
    const bool quiet = call.settings.quiet, json = call.settings.json;
    TfmCommon link;
    link.SetTimeouts(call.Timeouts());
    ConsoleReporter reporter(console, quiet);
    QStringList errorsSaid; // the job's warnings and errors, as they were said
    CliMessages messages(
        [&](const QString& text, bool error) {
            // Notes are silenced by --quiet, errors never are; each closes the running line first,
            // and errors are kept for the check against saying them twice.
            if (!error && quiet)
                return;
            reporter.Finish();
            if (error) {
                errorsSaid << text;
                console.Err(PrefixedLines(text));
            } else {
                console.ErrLine(text);
            }
        },
        console.Interactive() ? &console : nullptr, call.settings.yes);
    messages.BeforePrompt([&reporter] { reporter.Finish(); });
    // Lines shown before the end leave the running step's line first.
    auto showNow = [&](HostResult& r) {
        if (json)
            return;
        reporter.Finish();
        for (; r.shown < r.lines.size(); ++r.shown)
            console.OutLine(r.lines[r.shown]);
    };
    HostJob job{call, target, link, messages, reporter, reporter, false, showNow};
    HostResult result = RunHost(job, operands);
    reporter.Finish();
    FillError(result, messages, reporter.Lines());
    // An error the job said as such, or a line of the result, is not said twice.
    const QString asSaid = QString(result.error).replace(u'\r', u'\n'); // box texts join lines with CR
    // If the job said "Timeout." as an error and the result's error is also "Timeout.", the said
    // text ends with it, so it is not repeated.
    const bool said = std::any_of(errorsSaid.begin(), errorsSaid.end(),
                                  [&](const QString& t) { return t.endsWith(asSaid); }) ||
                      (!json && result.lines.contains(result.error));
    if (json) {
        call.PrintJson(ResultJson(target, result));
    } else {
        for (qsizetype i = result.shown; i < result.lines.size(); ++i)
            console.OutLine(result.lines[i]);
    }
    if (!result.error.isEmpty() && !said) {
        // An error that goes on from one the job said adds only the rest.
        QString rest = result.error;
        for (const QString& notice : messages.Notices())
            if (rest.startsWith(notice + u' '))
                rest = rest.mid(notice.size() + 1);
        call.ErrorLines(rest);
    }
    return ExitStatusOf(result.outcome);
}

int HostCommand::RunBatch(const Invocation& call, const QList<HostPort>& targets, int jobs,
                          const QStringList& operands) const {
    const int n = int(targets.size());
    const bool progress = call.console.ErrTerminal() && !call.settings.quiet;
    // Each worker writes only its own slot, so the vector needs no lock; the waits below finish
    // every write before PrintBatch reads them.
    std::vector<HostResult> results(size_t(n), HostResult{});
    std::atomic<int> next{0}, finished{0};
    auto worker = [&] {
        TfmCommon link; // one link per thread, created and used on it
        link.SetTimeouts(call.Timeouts());
        // next++ hands out each index exactly once across the threads; a worker stops once the
        // index reaches n.
        for (int i = next++; i < n; i = next++) {
            KeptLog log;
            // Whatever the job says goes to its log alone; with no console to ask on, a question
            // neither preset nor answered by --yes is refused.
            CliMessages messages([&log](const QString& text, bool) { log.lines << text; }, nullptr,
                                 call.settings.yes);
            HostJob job{call, targets[i], link, messages, log, log, true};
            HostResult r = RunHost(job, operands);
            FillError(r, messages, log.lines);
            // finished counts completions as they happen, so the progress count rises by one each
            // time even when controllers finish out of list order.
            const int done = ++finished;
            if (progress) // the count of controllers done is progress: on a terminal only
                call.console.ErrLine(
                    Tx(txt::BatchProgress).arg(done).arg(n).arg(targets[i].Text(), StatusWord(r.outcome)));
            results[size_t(i)] = std::move(r);
        }
    };
    std::vector<std::unique_ptr<QThread>> threads;
    // Never more threads than controllers; all are waited for before anything is printed.
    for (int t = 0; t < std::min(jobs, n); ++t) {
        threads.emplace_back(QThread::create(worker));
        threads.back()->start();
    }
    for (auto& t : threads)
        t->wait();
    return PrintBatch(call, targets, results);
}

} // namespace quelnet::cli
