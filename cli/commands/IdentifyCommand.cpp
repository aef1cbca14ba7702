// identify HOST[:PORT]: the controller's version, board, jumper, build, serial
// number, language and generation, trying the generations from the newest.
#include "cli/CliTexts.h"
#include "cli/HostCommand.h"
#include "cli/Identify.h"

#include "core/base/InterfaceTexts.h"

namespace quelnet::cli {

namespace {

// These option names are used both when listing the options and when reading their values, so the
// two must match.
const QString HttpPortOption = QStringLiteral("http-port");
const QString ConfigPasswordOption = QStringLiteral("config-password");

class IdentifyCommand : public HostCommand {
public:
    QStringList Words() const override { return {QStringLiteral("identify")}; }
    int HelpOrder() const override { return 10; }
    QString Operands() const override { return QStringLiteral("HOST[:PORT]"); }
    QString Summary() const override { return Tx(txt::IdentifySummary); }
    QList<OptionSpec> Options() const override {
        return {{HttpPortOption, QStringLiteral("PORT"), Tx(txt::OptHttpPort)},
                {ConfigPasswordOption, QStringLiteral("TEXT"), Tx(txt::OptConfigPassword)}};
    }
    bool TakesHostsFile() const override { return true; }

protected:
    QString CheckArguments(const Invocation& call, const QStringList& operands, bool batch) const override {
        // Checked before the base checks, so a bad --http-port such as "0" or "70000" is reported
        // with the option name and the bounds 1 and 65535, ahead of any host error.
        if (call.Has(HttpPortOption) && !ParseInt(call.Value(HttpPortOption), 1, 65535))
            return Tx(txt::BadNumber).arg("--" + HttpPortOption).arg(1).arg(65535);
        return HostCommand::CheckArguments(call, operands, batch);
    }

    HostResult RunHost(HostJob& job, const QStringList&) const override {
        // The target's host and port text and the shared password go in as given; the HTTP port
        // falls back to "80" and the configuration password to a fixed default when the options
        // are absent.
        const IdentifyRequest request{job.target.host, job.target.PortText(), job.call.settings.password,
                                      job.call.Value(HttpPortOption, QStringLiteral("80")),
                                      job.call.Value(ConfigPasswordOption, QStringLiteral("kpnv"))};
        const Identity id = IdentifyController(job.link, request);
        HostResult r;
        // Generation::None means no generation answered, so the result is a failure whose error
        // joins the two interface texts with a space.
        if (id.generation == Generation::None) {
            r.outcome = Outcome::Failed;
            r.error = Pl(lt::CannotDetect) + u' ' + Pl(lt::VerifyAddress);
            return r;
        }
        // The heading line comes first, then the identity lines; the summary and JSON come from
        // the same identity.
        r.lines << Pl(lt::Detected) << IdentityLines(id);
        r.summary = IdentitySummary(id);
        r.json = IdentityJson(id);
        // A refused password still leaves the detected identity in the result; only the error text
        // is added and the result is marked unacknowledged, with the outcome left as it was.
        if (id.passwordRefused) {
            r.error = Tx(txt::PasswordRefused);
            MarkUnacknowledged(r);
        }
        return r;
    }
};

} // namespace

std::unique_ptr<Command> MakeIdentifyCommand() {
    return std::make_unique<IdentifyCommand>();
}

} // namespace quelnet::cli
