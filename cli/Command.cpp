/*
 * Helpers for a running command: integer options checked against a range, link timeouts taken from
 * settings, and error and JSON output through the console.
 */
#include "cli/Command.h"

#include "cli/CliTexts.h"

#include <QJsonDocument>

namespace quelnet::cli {

// An absent option returns fallback silently; a bad one sets error and also returns fallback, so
// callers must check error.
int Invocation::IntValue(const QString& option, int fallback, int min, int max, QString& error) const {
    if (!Has(option))
        return fallback;
    const std::optional<int> v = ParseInt(Value(option), min, max);
    if (!v) {
        error = Tx(txt::BadNumber).arg("--" + option).arg(min).arg(max);
        return fallback;
    }
    return *v;
}

// Only the link timeout is taken from settings.
TfmCommon::Timeouts Invocation::Timeouts() const {
    TfmCommon::Timeouts t;
    t.Link = settings.linkTimeoutMs;
    return t;
}

int Invocation::UsageError(const QString& text) const {
    ErrorLines(text);
    return ExitUsage;
}

int Invocation::Failure(const QString& text) const {
    ErrorLines(text);
    return ExitFailed;
}

void Invocation::ErrorLines(const QString& text) const {
    console.Err(PrefixedLines(text));
}

void Invocation::PrintJson(const QJsonObject& object) const {
    console.Out(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented)));
}

} // namespace quelnet::cli
