/*
 * Makes the safety copy taken before an update: BackUpSettings reads the configuration and texts
 * over the link, WriteUpdateBackup stores them as Conf.QNC and Text.QNT in a new owner-only
 * folder, and the folder's path goes into the result and out to standard output at once. Folder
 * names come from the host, a port other than the default and the local time.
 */
#include "cli/UpdateBackup.h"

#include "cli/CliTexts.h"

#include "core/base/FileReplace.h"
#include "core/base/PrivateFolder.h"
#include "core/link/DeviceLink.h"

#include <QDir>
#include <QFileInfo>

namespace quelnet::cli {

namespace {

// Host names and addresses keep letters, digits, "." and "-"; anything else
// (the colons of an IPv6 address) becomes "_".
QString SafeName(const QString& host) {
    // Only ASCII letters and digits survive besides "." and "-": "fe80::1" becomes "fe80__1", and
    // a non-ASCII letter becomes "_" as well.
    QString safe = host;
    for (QChar& c : safe)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-')
            c = u'_';
    return safe;
}

bool WriteWhole(const QString& path, const QByteArray& bytes) {
    return ReplaceFileContent(path, bytes, nullptr, FileAccess::OwnerOnly) == FileReplaceResult::Written;
}

QString ParentOf(const Invocation& call) {
    return QDir(call.Value(BackupDirOption, QDir::currentPath())).absolutePath();
}

} // namespace

QList<OptionSpec> BackupSpecs() {
    return {{BackupDirOption, QStringLiteral("DIR"), Tx(txt::OptBackupDir)},
            {NoBackupOption, {}, Tx(txt::OptNoBackup)}};
}

QString CheckBackupDir(const Invocation& call) {
    if (!call.Has(BackupDirOption))
        return {};
    const QFileInfo dir(call.Value(BackupDirOption));
    // A path that does not exist yet is accepted; only an existing non-folder is refused.
    return dir.exists() && !dir.isDir() ? Tx(txt::BackupDirNotFolder).arg(call.Value(BackupDirOption))
                                        : QString();
}

QString BackupFolderName(const HostPort& target, const QDateTime& when) {
    QString name = QStringLiteral("quelnet-backup-") + SafeName(target.host);
    // The port is named only when not the default, and the time has seconds as its finest unit, so
    // two backups of one host within a second share a base name.
    if (target.port != DefaultControlPort)
        name += u'-' + target.PortText();
    return name + u'-' + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString PlannedBackupFolder(const Invocation& call, const HostPort& target) {
    return QDir(ParentOf(call)).filePath(BackupFolderName(target, QDateTime::currentDateTime()));
}

QString WriteUpdateBackup(const QString& parent, const QString& base, const QByteArray& config,
                          const QByteArray& texts) {
    // The folders made here are private: the configuration carries the
    // control password.
    if (!MakePrivatePath(parent))
        return {};
    QDir dir(parent);
    QString name = base;
    // Tries base, then base-2 up to base-99 while the name is taken; a failure for any other
    // reason, or the last of those names taken too, gives up with an empty result.
    for (int n = 2; !MakePrivateFolder(dir.filePath(name)); ++n) {
        if (dir.exists(name) && n < 100) {
            name = base + u'-' + QString::number(n);
            continue;
        }
        return {};
    }
    const QString folder = dir.absoluteFilePath(name);
    if (WriteWhole(folder + QStringLiteral("/Conf.QNC"), config) &&
        WriteWhole(folder + QStringLiteral("/Text.QNT"), texts))
        return folder;
    // A half-written folder is removed so no incomplete backup is left behind.
    QDir(folder).removeRecursively();
    return {};
}

bool BackUpSettings(HostJob& job, const QString& planned, HostResult& r) {
    QByteArray config, texts;
    if (!job.link.GetConfig(job.target.host, job.target.PortText(), job.call.settings.password, job.log,
                            job.progress, config, texts)) {
        r.outcome = Outcome::Failed;
        r.error = Tx(txt::BackupFailed);
        return false;
    }
    const QFileInfo where(planned);
    // planned is split into its parent and its name, and the name may still gain a number suffix.
    const QString folder = WriteUpdateBackup(where.absolutePath(), where.fileName(), config, texts);
    if (folder.isEmpty()) {
        r.outcome = Outcome::Failed;
        r.error = Tx(txt::BackupNotWritten).arg(where.absolutePath());
        return false;
    }
    r.lines << Tx(txt::BackupSaved).arg(folder);
    r.json.insert(QStringLiteral("backup"), folder);
    job.ShowNow(r); // where the copy is, before the long programming
    return true;
}

} // namespace quelnet::cli
