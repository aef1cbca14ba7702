// set HOST CIRCUIT on|off|toggle|VALUE: one digital or analog output.
#include "cli/CircuitOptions.h"
#include "cli/CircuitReader.h"
#include "cli/CliTexts.h"
#include "cli/HostCommand.h"

#include "core/protocol/Frames.h"

namespace quelnet::cli {

namespace {

// The digital switching modes by their words; anything else is an analog value.
std::optional<quint8> DigitalMode(const QString& word) {
    // Matching is exact and case-sensitive: "off" gives 0, "on" 1 and "toggle" 2; "On" falls
    // through to the analog parse.
    if (word == QLatin1String("off"))
        return 0;
    if (word == QLatin1String("on"))
        return 1;
    if (word == QLatin1String("toggle"))
        return 2;
    return std::nullopt;
}

class SetCommand : public HostCommand {
public:
    QStringList Words() const override { return {QStringLiteral("set")}; }
    int HelpOrder() const override { return 30; }
    QString Operands() const override { return QStringLiteral("HOST[:PORT] CIRCUIT on|off|toggle|VALUE"); }
    QString Summary() const override { return Tx(txt::SetSummary); }

protected:
    QString CheckArguments(const Invocation& call, const QStringList& operands, bool) const override {
        // Only the first operand goes to the circuit check; the value is checked below.
        if (const QString e = CheckCircuitOperands(call, operands.mid(0, 1)); !e.isEmpty())
            return e;
        // A missing value is reported with an empty value text.
        if (operands.size() < 2)
            return Tx(txt::BadSetValue).arg(QString());
        if (operands.size() > 2)
            return Tx(txt::ExtraArgument).arg(operands[2]);
        // A mode word is tried before the analog parse, and a value must be one or the other.
        if (!DigitalMode(operands[1]) && !ParseAnalogValue(operands[1]))
            return Tx(txt::BadSetValue).arg(operands[1]);
        return {};
    }

    HostResult RunHost(HostJob& job, const QStringList& operands) const override {
        const QString& name = operands[0];
        const QString& word = operands[1];
        const QString& pass = job.call.settings.password;
        // Both are parsed, but a mode word wins; value is dereferenced only when mode is empty,
        // which CheckArguments guarantees means the analog parse succeeded.
        const std::optional<quint8> mode = DigitalMode(word);
        const std::optional<float> value = ParseAnalogValue(word);
        // The numeric port is passed here, not the port text used by other commands.
        const bool ok = mode ? job.link.SetOutDigi(job.target.host, job.target.port, pass, name, *mode)
                             : job.link.SetOutAnal(job.target.host, job.target.port, pass, name, *value);
        // The exchange is ended whether or not the set succeeded.
        job.link.EndComm();
        HostResult r;
        // The value as it travels (to 4 decimals), not as it was typed.
        const float sent = value ? proto::DecodeAnalog(proto::EncodeAnalog(*value)) : 0.0f;
        const QString shown = mode ? word : AnalogText(sent);
        r.json = {{QStringLiteral("circuit"), name},
                  {QStringLiteral("kind"), mode ? QStringLiteral("digital") : QStringLiteral("analog")},
                  {QStringLiteral("set"), mode ? QJsonValue(word) : AnalogJson(sent)}};
        if (!ok) {
            r.outcome = Outcome::Failed;
            r.error = job.link.GetLastError();
            // An unacknowledged error is marked as such only when the password check also finds
            // the password refused.
            if (IsUnacknowledged(r.error) && RefusesPassword(job.link, job.target))
                MarkUnacknowledged(r);
            return r;
        }
        r.lines << Tx(txt::SetDone).arg(name, shown);
        // The summary is the single success line.
        r.summary = r.lines.first();
        return r;
    }
};

} // namespace

std::unique_ptr<Command> MakeSetCommand() {
    return std::make_unique<SetCommand>();
}

} // namespace quelnet::cli
