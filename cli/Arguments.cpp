/*
 * Splits a command line into words and options against a table of known options, and checks the
 * shape of host addresses, integers and analog values typed on it. ParseArguments walks the tokens
 * once. It uses the anonymous helpers to tell operands from options and to look options up, and it
 * stops at the first error, leaving that error in ParsedArguments::error. ParseHostPort relies on
 * ParseInt for the port, so both follow the same digits-only rule.
 */
#include "cli/Arguments.h"

#include "cli/CliTexts.h"

#include <QLocale>
#include <arpa/inet.h>
#include <cmath>

namespace quelnet::cli {

namespace {

const OptionSpec* Find(const QList<OptionSpec>& known, const QString& name) {
    for (const OptionSpec& o : known)
        if (o.name == name)
            return &o;
    return nullptr;
}

// The flag whose short form is "-c".
const OptionSpec* FindShort(const QList<OptionSpec>& known, QChar c) {
    // Only options without a value can match, so a short form never stands for an option that
    // takes a value.
    for (const OptionSpec& o : known)
        if (!o.shortName.isNull() && o.shortName == c && !o.TakesValue())
            return &o;
    return nullptr;
}

bool IsIPv6Address(const QString& text) {
    in6_addr address{};
    return ::inet_pton(AF_INET6, text.toLatin1().constData(), &address) == 1;
}

// A word is anything not starting with "-", a lone "-", or "-" followed by a digit or a point:
// "-1.5" and "-.5" are words, while "-y" is an option.
bool IsOperand(const QString& token) {
    if (!token.startsWith(u'-') || token == QLatin1String("-"))
        return true;
    return token.size() > 1 && (token[1].isDigit() || token[1] == u'.');
}

bool AllDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

ParsedArguments ParseArguments(const QStringList& arguments, const QList<OptionSpec>& known) {
    ParsedArguments parsed;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& token = arguments[i];
        if (optionsEnded || IsOperand(token)) {
            parsed.words << token;
            continue;
        }
        if (token == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // This covers any "-X" token, since "--" was handled above; "-h" means help even when no
        // spec has that short form. Other "-X" tokens and longer single-dash tokens such as "-yq"
        // fall through to the unknown-option error below.
        if (token.size() == 2 && !token.startsWith(QLatin1String("--"))) {
            const OptionSpec* flag = FindShort(known, token[1]);
            if (flag || token == QLatin1String("-h")) {
                parsed.Set(flag ? flag->name : QStringLiteral("help"), QString());
                continue;
            }
        }
        const bool longForm = token.startsWith(QLatin1String("--"));
        const qsizetype eq = token.indexOf(u'=');
        // For "--timeout=500", eq is 9, so the name is mid(2, 7), which is "timeout"; without "="
        // the whole rest of the token is the name.
        const QString name = longForm ? token.mid(2, eq < 0 ? -1 : eq - 2) : QString();
        const OptionSpec* option = longForm ? Find(known, name) : nullptr;
        if (!option) {
            // A long option carrying "=" is reported without its value, so "--foo=bar" is reported
            // as "--foo".
            parsed.error = Tx(txt::UnknownOption).arg(longForm && eq >= 0 ? token.left(eq) : token);
            return parsed;
        }
        if (!option->TakesValue()) {
            if (eq >= 0) {
                parsed.error = Tx(txt::OptionTakesNoValue).arg("--" + name);
                return parsed;
            }
            parsed.Set(name, QString());
        } else if (eq >= 0) {
            parsed.Set(name, token.mid(eq + 1));
        } else if (i + 1 < arguments.size()) {
            parsed.Set(name, arguments[++i]);
        } else {
            parsed.error = Tx(txt::OptionNeedsValue).arg("--" + name);
            return parsed;
        }
    }
    return parsed;
}

std::optional<HostPort> ParseHostPort(const QString& text) {
    HostPort hp;
    qsizetype colon = -1; // before the port, when there is one
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0 || (close + 1 < text.size() && text[close + 1] != u':'))
            return std::nullopt;
        hp.host = text.mid(1, close - 1);
        if (!IsIPv6Address(hp.host))
            return std::nullopt;
        colon = close + 1 < text.size() ? close + 1 : -1;
    } else if (text.count(u':') > 1) { // an IPv6 address as it stands, no port
        if (!IsIPv6Address(text))
            return std::nullopt;
        hp.host = text;
    } else {
        colon = text.indexOf(u':');
        hp.host = colon < 0 ? text : text.left(colon);
    }
    // This also rejects ":7080", which leaves an empty host, and a host starting with "-".
    if (hp.host.isEmpty() || hp.host.contains(u' ') || hp.host.startsWith(u'-'))
        return std::nullopt;
    if (colon >= 0) {
        // An empty port ("host:"), port 0 and a signed port are rejected; "07080" gives 7080.
        const std::optional<int> port = ParseInt(text.mid(colon + 1), 1, 65535);
        if (!port)
            return std::nullopt;
        hp.port = quint16(*port);
    }
    return hp;
}

std::optional<int> ParseInt(const QString& text, int min, int max) {
    // At most nine digits keeps toInt within int (999999999 is below 2^31 - 1); no sign is
    // accepted, so a negative number is never returned.
    if (!AllDigits(text) || text.size() > 9)
        return std::nullopt;
    const int v = text.toInt();
    if (v < min || v > max)
        return std::nullopt;
    return v;
}

std::optional<float> ParseAnalogValue(const QString& text) {
    QString t = text;
    t.replace(u',', u'.');
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // Commas have become points, so "12,5" reads as 12.5. The 3.0e38 bound stays under the float
    // maximum (about 3.4e38), so the cast below cannot overflow to infinity.
    if (!ok || !std::isfinite(v) || std::fabs(v) > 3.0e38)
        return std::nullopt;
    return float(v);
}

} // namespace quelnet::cli
