// get HOST CIRCUIT...: one read of each circuit on one link.
#include "cli/CircuitOptions.h"
#include "cli/CircuitReader.h"
#include "cli/CliTexts.h"
#include "cli/HostCommand.h"

#include <QJsonArray>

namespace quelnet::cli {

namespace {

class GetCommand : public HostCommand {
public:
    QStringList Words() const override { return {QStringLiteral("get")}; }
    int HelpOrder() const override { return 20; }
    QString Operands() const override { return QStringLiteral("HOST[:PORT] CIRCUIT…"); }
    QString Summary() const override { return Tx(txt::GetSummary); }
    QList<OptionSpec> Options() const override { return {PointSpec()}; }
    bool TakesHostsFile() const override { return true; }

protected:
    QString CheckArguments(const Invocation& call, const QStringList& operands, bool) const override {
        return CheckCircuitOperands(call, operands);
    }

    // All circuits are read through one reader on one link; each gives a JSON entry with kind and
    // value or with its error, and any error makes the whole result failed while the values read
    // stay in the lines and summary.
    HostResult RunHost(HostJob& job, const QStringList& names) const override {
        CircuitReader reader(job.link, job.target, job.call.settings.password, PointOf(job.call));
        HostResult r;
        QJsonArray circuits;
        QStringList summary, errors;
        bool allUnacknowledged = true; // and none read: the password did not work once
        for (const QString& name : names) {
            const CircuitValue v = reader.Read(name);
            QJsonObject o{{QStringLiteral("name"), name}};
            if (v.ok) {
                allUnacknowledged = false;
                r.lines << name + QStringLiteral(": ") + v.Text();
                summary << name + u'=' + v.Text();
                o.insert(QStringLiteral("kind"), v.KindKey());
                o.insert(QStringLiteral("value"), v.Json());
            } else {
                errors << v.error;
                // Stays true only while every circuit so far failed unacknowledged; one value read
                // or one other error clears it.
                allUnacknowledged = allUnacknowledged && IsUnacknowledged(v.error);
                o.insert(QStringLiteral("error"), v.error);
            }
            circuits.append(o);
        }
        r.json.insert(QStringLiteral("circuits"), circuits);
        r.summary = summary.join(u' ');
        if (!errors.isEmpty()) {
            r.outcome = Outcome::Failed;
            r.error = errors.join(u'\n');
            // Only then is the short frame tried, to tell a refused password from other failures;
            // an empty name list leaves no errors and so no probe.
            if (allUnacknowledged && RefusesPassword(job.link, job.target))
                MarkUnacknowledged(r);
        }
        // Reached on success and failure alike, after every read.
        job.link.EndComm();
        return r;
    }
};

} // namespace

std::unique_ptr<Command> MakeGetCommand() {
    return std::make_unique<GetCommand>();
}

} // namespace quelnet::cli
