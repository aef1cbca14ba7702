/*
 * Turns the firmware options into what the image-building commands need: the package path, the
 * process-wide package opened from it, and a TUser_Resource whose eight page slots and eight
 * graphic slots are filled from repeated K=FILE values. Parsing and checking are separate steps:
 * ResourcesOf only places the paths, and UnreadableResource then tests each named file. Version
 * texts are matched against both UpdateJob's version names and its package tags.
 */
#include "cli/FirmwareOptions.h"

#include "cli/CliTexts.h"

#include "core/firmware/FirmwarePackage.h"
#include "core/jobs/UpdateJob.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace quelnet::cli {

namespace {

// "K=FILE" into slot K-1 of `paths`; false when it does not read.
bool PlaceResource(const QString& option, const QString& value, std::array<QString, 8>& paths,
                   QString& error) {
    const qsizetype eq = value.indexOf(u'=');
    // eq > 0 turns away a value without '=' and one starting with it; "3=a.htm" gives K 3 and the
    // path "a.htm", placed in slot 2.
    const std::optional<int> k = eq > 0 ? ParseInt(value.left(eq), 1, 8) : std::nullopt;
    const QString path = eq > 0 ? value.mid(eq + 1) : QString();
    if (!k || path.isEmpty()) {
        error = Tx(txt::BadResource).arg("--" + option, value);
        return false;
    }
    // A later value for the same K replaces the earlier path.
    paths[size_t(*k - 1)] = path;
    return true;
}

} // namespace

OptionSpec PackageSpec() {
    return {PackageOption, QStringLiteral("FILE"), Tx(txt::OptPackage)};
}

QList<OptionSpec> ResourceSpecs() {
    return {{PageOption, QStringLiteral("K=FILE"), Tx(txt::OptPage)},
            {GraphicOption, QStringLiteral("K=FILE"), Tx(txt::OptGraphic)}};
}

QString PackagePath(const Invocation& call) {
    if (call.Has(PackageOption))
        return call.Value(PackageOption);
    // Without --package: the file "quelnet" in this program's own directory.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quelnet"));
}

QString SelectPackage(const Invocation& call) {
    const QString path = PackagePath(call);
    // The process-wide package is replaced before it is opened, even when the open then fails.
    ProcessPackage() = PackageReader::OfFile(path);
    return ProcessPackage().Open() ? QString() : Tx(txt::PackageMissing).arg(path);
}

TUser_Resource ResourcesOf(const Invocation& call, QString& error) {
    TUser_Resource r;
    // Stops at the first bad value with the slots filled so far, so the caller must look at
    // `error` rather than at the returned resources.
    for (const QString& value : call.args.Values(PageOption))
        if (!PlaceResource(PageOption, value, r.Html_U, error))
            return r;
    for (const QString& value : call.args.Values(GraphicOption))
        if (!PlaceResource(GraphicOption, value, r.Gif_S, error))
            return r;
    return r;
}

QString UnreadableResource(const TUser_Resource& resource) {
    // Pages are checked before graphics, each in slot order; empty slots are skipped.
    for (const auto* paths : {&resource.Html_U, &resource.Gif_S})
        for (const QString& path : *paths)
            if (!path.isEmpty() && !(QFileInfo(path).isFile() && QFileInfo(path).isReadable()))
                return Tx(txt::ResourceMissing).arg(path);
    return {};
}

int ResourceCount(const TUser_Resource& resource, bool pages) {
    int n = 0;
    // Counts only the filled slots of the chosen kind.
    for (const QString& path : pages ? resource.Html_U : resource.Gif_S)
        n += path.isEmpty() ? 0 : 1;
    return n;
}

std::optional<int> FirmwareVersionIndex(const QString& text) {
    const QStringList& names = UpdateJob::VersionNames();
    for (int i = 0; i < names.size(); ++i)
        if (text == names[i] || text == UpdateJob::PackageTag(i))
            return i;
    return std::nullopt;
}

QString VersionName(const QString& tag) {
    const std::optional<int> i = FirmwareVersionIndex(tag);
    // A text of no known version comes back unchanged.
    return i ? UpdateJob::VersionNames().value(*i) : tag;
}

} // namespace quelnet::cli
