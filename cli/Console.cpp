/*
 * Puts the process's own streams behind the Console interface. Each write is encoded as UTF-8,
 * written and flushed while one mutex is held, so texts written from several threads do not mix
 * within one call. The first failure on standard output is kept as the system's reason for
 * OutFailure. Terminal tests are made once, at construction; OutColumns asks the terminal again on
 * each call. ReadLine reads bytes up to a line end.
 */
#include "cli/Console.h"

#include "cli/CliTexts.h"

#include <QMutexLocker>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quelnet::cli {

namespace {

// False when the bytes did not all reach the stream's file.
bool Write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const bool written =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size());
    // The flush comes first in the expression so it runs even after a short write; a failed flush
    // also counts as not written.
    return std::fflush(stream) == 0 && written;
}

} // namespace

QString PrefixedLines(const QString& text) {
    QString all;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
        all += Tx(txt::ErrorPrefix).arg(line) + u'\n';
    return all;
}

StdConsole::StdConsole()
    : m_outTty(isatty(STDOUT_FILENO) != 0), m_errTty(isatty(STDERR_FILENO) != 0),
      m_inTty(isatty(STDIN_FILENO) != 0), m_escapes(qEnvironmentVariable("TERM") != QLatin1String("dumb") &&
                                                    qEnvironmentVariable("NO_COLOR").isEmpty()) {}

void StdConsole::Out(const QString& text) {
    QMutexLocker lock(&m_mutex);
    // Only the first failure's reason is kept; later failures leave it as it was.
    if (!Write(stdout, text) && m_outFailure.isEmpty())
        m_outFailure = QString::fromLocal8Bit(std::strerror(errno));
    // The stream's error flag is cleared after every write, so it does not carry over from one
    // write to the next.
    std::clearerr(stdout);
}

QString StdConsole::OutFailure() const {
    QMutexLocker lock(&m_mutex);
    return m_outFailure;
}

void StdConsole::Err(const QString& text) {
    QMutexLocker lock(&m_mutex);
    Write(stderr, text);
}

int StdConsole::OutColumns() const {
    winsize size{};
    // 0 both when standard output is not a terminal and when the size query fails.
    if (!m_outTty || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0)
        return 0;
    return size.ws_col;
}

std::optional<QString> StdConsole::ReadLine() {
    std::string line;
    int c = 0;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n')
        line.push_back(char(c));
    // End of input with nothing read gives nothing; a last line without a line end is still
    // returned, and "yes\r\n" gives "yes" once the CR is dropped.
    if (c == EOF && line.empty())
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

} // namespace quelnet::cli
