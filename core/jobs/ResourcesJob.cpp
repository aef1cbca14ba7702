/*
 * Measures and installs the user's pages and graphics. The free-space queries build a DataFlash
 * image for the fixed "PL" group and read the free count the build reports. Install identifies the
 * controller over the link and requires the programming jumper. It then builds the image for the
 * language the controller reports and sends ProcessDataFlashImage's bytes right after that build
 * succeeds.
 */
#include "core/jobs/ResourcesJob.h"

#include "core/base/InterfaceTexts.h"
#include "core/firmware/FirmwarePackage.h"
#include "core/firmware/PackageFormat.h"
#include "core/link/DeviceLink.h"

#include <QFile>

namespace quelnet {

namespace {

// The group every controller of version 4 receives: the identification
// reports "PL" for each of them.
const QString PreviewLanguage = QStringLiteral("PL");

QString Version() {
    return QLatin1String(package::Version401f);
}

} // namespace

QString SizeText(qint64 bytes) {
    if (bytes <= 0)
        return QStringLiteral("-");
    return QString::number((bytes + 1023) / 1024) + QStringLiteral("kBi");
}

qint64 UserFileSize(const QString& path) {
    QFile file(path);
    // -1 covers both an empty path and one that cannot be opened; SizeText shows it as "-".
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return -1;
    return file.size();
}

ResourcesJob::ResourcesJob(TfmCommon& link, const JobFrontEnd& frontEnd) : m_link(link), m_ui(frontEnd) {}

FileChoice ResourcesJob::DialogOf(ResourceKind kind) {
    if (kind == ResourceKind::Page)
        return {QString(), QStringLiteral("HTML|*.html|HTM|*.htm|TEXT|*.txt"), QString()};
    return {QString(), QStringLiteral("GIF|*.gif"), QString()};
}

std::optional<QString> ResourcesJob::Choose(IFileChooser& files, ResourceKind kind) {
    return files.ChooseOpenFile(DialogOf(kind));
}

bool ResourcesJob::FilesDoNotFit(const QString& lang, const TUser_Resource& resource) {
    int free = 0;
    // The second build, without the user's files, tells a lack of room apart from any other
    // failure: only when the defaults alone build is the failure put down to the files.
    return !BuildDataFlashImage(lang, Version(), free, &resource) &&
           BuildDataFlashImage(lang, Version(), free, nullptr);
}

std::optional<int> ResourcesJob::FreeSpace(const TUser_Resource& resource) {
    int free = 0;
    // The preview builds for "PL" rather than a connected controller's language, so the figure
    // needs no link.
    if (BuildDataFlashImage(PreviewLanguage, Version(), free, &resource))
        return free;
    if (FilesDoNotFit(PreviewLanguage, resource))
        return 0;
    return std::nullopt;
}

std::optional<QString> ResourcesJob::FreeSpaceText(const TUser_Resource& resource) {
    const std::optional<int> free = FreeSpace(resource);
    if (!free)
        return std::nullopt;
    return Pl(lt::FreeSpace) + QLatin1Char(' ') + SizeText(*free);
}

QString ResourcesJob::Install(const ControllerTarget& target, const TUser_Resource& resource,
                              const std::function<void(const QString&)>& status) {
    // Every outcome goes through tell, so the returned text, the status line and the box always
    // agree.
    const auto tell = [&](const TLangText& text, void (*box)(IMessages&, const QString&)) {
        const QString line = Pl(text);
        if (status)
            status(line);
        box(m_ui.messages, line);
        return line;
    };
    QString ver, rea, ser, lng;
    QChar boa;
    bool jumper = false;
    // Of the identification values only the reported language lng is used further.
    if (!m_link.CheckNewQuelnet(target.host, target.port, target.password, ver, boa, jumper, rea, ser, lng))
        return tell(lt::NoVersion4, ShowWarning);
    if (!jumper)
        return tell(lt::NoProgramJumper, ShowWarning);
    int free = 0;
    if (!BuildDataFlashImage(lng, Version(), free, &resource))
        return tell(FilesDoNotFit(lng, resource) ? lt::FilesDoNotFit : lt::FlashProcessError, ShowError);
    const bool sent = m_link.SendDataFlash(target.host, target.port, ProcessDataFlashImage().Bytes(),
                                           m_ui.log, m_ui.progress, m_ui.pump);
    // The progress bar is reset whether or not sending succeeded.
    m_ui.progress.SetPosition(0);
    return sent ? tell(lt::ResourcesLoaded, ShowInformation) : tell(lt::FlashProgramError, ShowError);
}

} // namespace quelnet
