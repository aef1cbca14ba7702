// package list|extract|image: the firmware package offline, without a
// controller. list: the groups (language, version) and their files in
// directory order; extract NAME: one file, inflated and checked against both
// checksums and its size; image: the DataFlash image of one group, with the
// user's pages and graphics, as the resources install sends it.
#include "cli/CliTexts.h"
#include "cli/FirmwareOptions.h"

#include "core/base/FileReplace.h"
#include "core/firmware/FirmwarePackage.h"
#include "core/firmware/ImageBuilder.h"
#include "core/firmware/PackageFormat.h"
#include "core/jobs/UpdateJob.h"

#include <QJsonArray>
#include <algorithm>

namespace quelnet::cli {

namespace {

const QString LangOption = QStringLiteral("lang");
const QString FirmwareOption = QStringLiteral("firmware");
const QString OutputOption = QStringLiteral("output");

// Any result of ReplaceFileContent other than Written counts as a failure to write.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    return ReplaceFileContent(path, bytes) == FileReplaceResult::Written;
}

// The package's tag of --firmware ("V401f" for "V4.0.1f" ...); checked before.
QString TagOf(const Invocation& call) {
    // The -1 fallback is reached only for an unparsable --firmware, which Run rejects before
    // Extract or Image call this.
    return UpdateJob::PackageTag(FirmwareVersionIndex(call.Value(FirmwareOption)).value_or(-1));
}

// The files common to every language are kept under two spaces.
QString LangOf(const Invocation& call) {
    // Extract uses this default when --lang is absent; Image does not, because Run requires --lang
    // for it.
    return call.Value(LangOption, QLatin1String(package::CommonLang));
}

// One (language, version) pair of the package directory, with its entries in the order they were
// read.
struct Group {
    QString lang, version;
    QList<TPackageEntry> files;
};

QList<Group> Groups(PackageReader& package) {
    QList<Group> groups;
    TPackageEntry e;
    // Entries are read by increasing index until ReadEntry fails; the first failing index ends the
    // listing.
    for (int i = 0; package.ReadEntry(i, e); ++i) {
        // A linear search keeps groups in the order they first appear: entries (de,A), (en,A),
        // (de,A) give de with entries 0 and 2, then en with entry 1.
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const Group& g) { return g.lang == e.Lang && g.version == e.Version; });
        // insert returns an iterator to the new group, so the entry below is appended to it.
        if (it == groups.end())
            it = groups.insert(groups.end(), Group{e.Lang, e.Version, {}});
        it->files << e;
    }
    return groups;
}

int List(const Invocation& call) {
    QJsonArray array;
    // In text mode each group line is printed before its file lines as the loop goes; the JSON
    // array is built in both modes but printed only with --json.
    for (const Group& g : Groups(ProcessPackage())) {
        QJsonArray files;
        const QString version = VersionName(g.version);
        if (!call.settings.json)
            call.console.OutLine(Tx(txt::PackageGroup).arg(g.lang, version).arg(g.files.size()));
        for (const TPackageEntry& e : g.files) {
            if (!call.settings.json)
                call.console.OutLine(Tx(txt::PackageFileLine).arg(e.FileName).arg(e.Size));
            files.append(QJsonObject{{QStringLiteral("name"), e.FileName},
                                     {QStringLiteral("idx"), e.Idx},
                                     {QStringLiteral("size"), e.Size},
                                     {QStringLiteral("packedSize"), e.PackedSize}});
        }
        array.append(QJsonObject{{QStringLiteral("lang"), g.lang},
                                 {QStringLiteral("version"), version},
                                 {QStringLiteral("files"), files}});
    }
    if (call.settings.json)
        call.PrintJson({{QStringLiteral("groups"), array}});
    return ExitOk;
}

int Extract(const Invocation& call, const QString& name) {
    const QString lang = LangOf(call), version = TagOf(call);
    QByteArray bytes;
    const qint32 size = ProcessPackage().Extract(name, -1, lang, version, bytes);
    // A size of zero or less is taken as no such file for that group. The language is trimmed, so
    // the common group's two-space key shows as empty text.
    if (size <= 0)
        return call.Failure(Tx(txt::PackageNoFile).arg(name, lang.trimmed(), VersionName(version)));
    // Run has already required --output for this action.
    const QString output = call.Value(OutputOption);
    if (!WriteFile(output, bytes))
        return call.Failure(Tx(txt::CannotWrite).arg(output));
    if (call.settings.json)
        call.PrintJson({{QStringLiteral("file"), output}, {QStringLiteral("size"), size}});
    else
        call.console.OutLine(Tx(txt::PackageExtracted).arg(output).arg(size));
    return ExitOk;
}

int Image(const Invocation& call) {
    QString error;
    const TUser_Resource resource = ResourcesOf(call, error);
    // A resource option that does not parse is a usage error; a named file that cannot be read,
    // checked next, is a run failure.
    if (!error.isEmpty())
        return call.UsageError(error);
    error = UnreadableResource(resource);
    if (!error.isEmpty())
        return call.Failure(error);
    // No default language here, unlike Extract, since Run requires --lang for the image.
    const QString lang = call.Value(LangOption), version = TagOf(call);
    // BuildDataFlashImage fills this with the free space left in the image.
    int free = 0;
    DataFlashImage image;
    if (!BuildDataFlashImage(ProcessPackage(), image, lang, version, free, &resource))
        return call.Failure(Tx(txt::ImageNotBuilt).arg(lang, VersionName(version)));
    const QString output = call.Value(OutputOption);
    if (!WriteFile(output, image.Bytes()))
        return call.Failure(Tx(txt::CannotWrite).arg(output));
    if (call.settings.json)
        call.PrintJson({{QStringLiteral("file"), output},
                        {QStringLiteral("size"), int(image.Bytes().size())},
                        {QStringLiteral("free"), free}});
    else
        call.console.OutLine(Tx(txt::PackageImageSaved).arg(output).arg(image.Bytes().size()).arg(free));
    return ExitOk;
}

class PackageCommand : public Command {
public:
    QStringList Words() const override { return {QStringLiteral("package")}; }
    int HelpOrder() const override { return 90; }
    QString Operands() const override { return QStringLiteral("list|extract NAME|image"); }
    // Of the shared options, only the JSON output is taken.
    int SharedOptionsTaken() const override { return SharedJson; }
    QString Details() const override {
        return QStringLiteral("  package list\n"
                              "  package extract NAME --firmware VERSION --output FILE [--lang LL]\n"
                              "  package image --lang LL --firmware VERSION --output FILE\n"
                              "                [--page K=FILE]… [--graphic K=FILE]…");
    }
    QString Summary() const override { return Tx(txt::PackageSummary); }
    QList<OptionSpec> Options() const override {
        return QList<OptionSpec>{PackageSpec(),
                                 {LangOption, QStringLiteral("LL"), Tx(txt::OptLang)},
                                 {FirmwareOption, QStringLiteral("V4.0.1f|V2.1.4"), Tx(txt::OptPkgVersion)},
                                 {OutputOption, QStringLiteral("FILE"), Tx(txt::OptOutput)}} +
               ResourceSpecs();
    }

    int Run(Invocation& call) override {
        const QString action = call.operands.value(0);
        // Only extract takes a second operand, the file name. For example, "extract" alone has
        // size 1 < 2 and is refused, and "list foo" reports "foo" as an extra argument.
        const qsizetype expected = action == QLatin1String("extract") ? 2 : 1;
        const QStringList known = {QStringLiteral("list"), QStringLiteral("extract"),
                                   QStringLiteral("image")};
        if (!known.contains(action) || call.operands.size() < expected)
            return call.UsageError(Tx(txt::PackageNeedsAction));
        if (call.operands.size() > expected)
            return call.UsageError(Tx(txt::ExtraArgument).arg(call.operands[expected]));
        // Every usage check comes before SelectPackage, so a bad command line is reported as a
        // usage error before any package is loaded.
        if (action != QLatin1String("list")) {
            if (!call.Has(OutputOption))
                return call.UsageError(Tx(txt::PackageNeedOutput));
            if (!call.Has(FirmwareOption) || (action == QLatin1String("image") && !call.Has(LangOption)))
                return call.UsageError(Tx(txt::PackageNeedGroup));
            if (!FirmwareVersionIndex(call.Value(FirmwareOption)))
                return call.UsageError(Tx(txt::BadFirmware));
        }
        // A package that cannot be selected is a run failure, not a usage error.
        const QString error = SelectPackage(call);
        if (!error.isEmpty())
            return call.Failure(error);
        if (action == QLatin1String("list"))
            return List(call);
        return action == QLatin1String("extract") ? Extract(call, call.operands[1]) : Image(call);
    }
};

} // namespace

std::unique_ptr<Command> MakePackageCommand() {
    return std::make_unique<PackageCommand>();
}

} // namespace quelnet::cli
