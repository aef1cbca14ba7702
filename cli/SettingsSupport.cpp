/*
 * Small helpers for backup and restore: file options, batch file names, mapping a failed settings
 * job to an outcome, and comparing written with read-back bytes.
 */
#include "cli/SettingsSupport.h"

#include "cli/CliTexts.h"

#include "core/base/InterfaceTexts.h"

namespace quelnet::cli {

OptionSpec ConfigFileSpec() {
    return {ConfigOption, QStringLiteral("FILE"), Tx(txt::OptConfigFile)};
}

OptionSpec TextsFileSpec() {
    return {TextsOption, QStringLiteral("FILE"), Tx(txt::OptTextsFile)};
}

QString ExpandHost(const QString& pattern, const HostPort& target) {
    QString name = pattern;
    return name.replace(QLatin1String("{host}"), target.host + u'_' + target.PortText());
}

HostResult JobFailure(HostJob& job) {
    HostResult r;
    r.outcome = Outcome::Failed;
    const QStringList& notices = job.messages.Notices();
    if (notices.contains(Pl(lt::NoReadJumper)) || notices.contains(Pl(lt::NoWriteJumper))) {
        r.outcome = Outcome::Refused;
    } else if (notices.contains(Pl(lt::NoVersion4))) {
        // Only the long identify frame carries the password: ask without it.
        if (RefusesPassword(job.link, job.target)) {
            r.error = Pl(lt::NoVersion4) + u' ' + Tx(txt::PasswordRefused);
            MarkUnacknowledged(r);
        }
    }
    return r;
}

// Past the shorter array every offset differs: written "AB" against read "ABC" gives 2; equal
// arrays, or a from at or past the longer length, give nullopt.
std::optional<int> FirstDifference(const QByteArray& written, const QByteArray& read, int from) {
    const int n = int(std::max(written.size(), read.size()));
    for (int i = from; i < n; ++i)
        if (i >= written.size() || i >= read.size() || written[i] != read[i])
            return i;
    return std::nullopt;
}

} // namespace quelnet::cli
