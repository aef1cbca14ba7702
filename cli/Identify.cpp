/*
 * Identifies a controller by trying three probes from newest to oldest and stopping at the first
 * that answers, then renders the resulting Identity as window-style lines, a JSON object or a
 * one-line batch summary. Board, build and jumper appear in each rendering only when boardKnown is
 * set, which the two TCP probes set and the HTTP probe does not. GenerationText and GenerationKey
 * give empty text for Generation::None.
 */
#include "cli/Identify.h"

#include "cli/CliTexts.h"

#include "core/base/InterfaceTexts.h"
#include "core/base/ShownField.h"

namespace quelnet::cli {

namespace {

// Versions compare as the update window compares them: code unit by code unit.
bool Version4OrLater(const QString& version) {
    // Compares code units up to the first that differs: "V4.0.1" against "V4.0.0" differs at the
    // last unit, '1' above '0', so it counts; "V3.2.1" differs at the second unit, '3' below '4',
    // so it does not.
    return QString::compare(version, QLatin1String("V4.0.0"), Qt::CaseSensitive) >= 0;
}

QString GenerationText(Generation g) {
    switch (g) {
    case Generation::New:
        return Tx(txt::GenerationNew);
    case Generation::Mid:
        return Tx(txt::GenerationMid);
    case Generation::Old:
        return Tx(txt::GenerationOld);
    case Generation::None:
        break;
    }
    return {};
}

QString GenerationKey(Generation g) {
    switch (g) {
    case Generation::New:
        return QStringLiteral("new");
    case Generation::Mid:
        return QStringLiteral("mid");
    case Generation::Old:
        return QStringLiteral("old");
    case Generation::None:
        break;
    }
    return {};
}

} // namespace

// A controller that answers only the short frame but reports V4.0.0 or later is counted as new and
// marked as having refused the password. When no probe answers, a fresh Identity is returned so
// nothing a failed probe wrote into id reaches the caller; its generation is None.
Identity IdentifyController(IIdentification& link, const IdentifyRequest& r) {
    Identity id;
    if (link.CheckNewQuelnet(r.host, r.portTcp, r.password, id.version, id.board, id.jumper, id.build,
                             id.serial, id.language)) {
        id.generation = Generation::New;
        id.boardKnown = true;
        return id;
    }
    if (link.CheckMidQuelnet(r.host, r.portTcp, id.version, id.board, id.jumper, id.build, id.serial,
                             id.language)) {
        id.boardKnown = true;
        id.passwordRefused = Version4OrLater(id.version);
        id.generation = id.passwordRefused ? Generation::New : Generation::Mid;
        return id;
    }
    if (link.CheckOldQuelnet(r.host, r.portHttp, r.configPassword, id.version, id.serial, id.language)) {
        id.generation = Generation::Old;
        return id;
    }
    return Identity{};
}

QStringList IdentityLines(const Identity& id) {
    QStringList lines{Pl(lt::VersionLabel) + ShownField(id.version)};
    if (id.boardKnown)
        lines << Pl(lt::HardwareLabel) + ShownField(QString(id.board))
              << Pl(lt::BuildLabel) + ShownField(id.build);
    lines << Pl(lt::NumberLabel) + ShownField(id.serial) << Pl(lt::LanguageLabel) + ShownField(id.language);
    if (id.boardKnown)
        lines << Tx(txt::JumperLabel) + Tx(id.jumper ? txt::JumperFitted : txt::JumperMissing);
    lines << Tx(txt::GenerationLabel) + GenerationText(id.generation);
    return lines;
}

// passwordAccepted is true for every result not flagged as refused, including the mid and old
// generations and an unidentified controller.
QJsonObject IdentityJson(const Identity& id) {
    QJsonObject o{{QStringLiteral("generation"), GenerationKey(id.generation)},
                  {QStringLiteral("version"), ShownField(id.version)},
                  {QStringLiteral("serial"), ShownField(id.serial)},
                  {QStringLiteral("language"), ShownField(id.language)},
                  {QStringLiteral("passwordAccepted"), !id.passwordRefused}};
    if (id.boardKnown) {
        o.insert(QStringLiteral("board"), ShownField(QString(id.board)));
        o.insert(QStringLiteral("jumper"), id.jumper);
        o.insert(QStringLiteral("build"), ShownField(id.build));
    }
    return o;
}

QString IdentitySummary(const Identity& id) {
    QStringList parts{ShownField(id.version)};
    if (id.boardKnown)
        parts << ShownField(QString(id.board)) << ShownField(id.build);
    parts << ShownField(id.serial) << ShownField(id.language);
    QString s = parts.join(u' ') + QStringLiteral(", ") + GenerationText(id.generation);
    if (id.boardKnown)
        s += QStringLiteral(", ") + Tx(txt::JumperLabel) + u' ' +
             Tx(id.jumper ? txt::JumperFitted : txt::JumperMissing);
    return s;
}

} // namespace quelnet::cli
