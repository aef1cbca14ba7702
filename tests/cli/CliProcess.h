#pragma once
// Runs the built quelnetctl as a subprocess against simulated controllers on
// 127.0.0.1, and reads back what it printed.

#include "sim/SimThread.h"
#include "tests/core/link/SimFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quelnet::test {

struct CtlRun {
    int exit = -1;
    QString out, err;

    QJsonObject Json() const { return QJsonDocument::fromJson(out.toUtf8()).object(); }
    // One JSON document a line (watch --json).
    QList<QJsonObject> JsonLines() const {
        QList<QJsonObject> list;
        for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts))
            list << QJsonDocument::fromJson(line.toUtf8()).object();
        return list;
    }
    std::string Dump() const {
        return ("exit " + QString::number(exit) + "\nout:\n" + out + "err:\n" + err).toStdString();
    }
};

// Runs a program with standard input a pipe (never a terminal: questions are
// refused unless --yes). `prepare`, when given, runs in the child before exec.
inline CtlRun RunCtlProcess(const QString& program, const QStringList& args,
                            const QMap<QString, QString>& env, const std::function<void()>& prepare = {}) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.remove(QStringLiteral("QUELNET_PASSWORD"));
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        e.insert(it.key(), it.value());
    p.setProcessEnvironment(e);
    if (prepare)
        p.setChildProcessModifier(prepare);
    p.start(program, args);
    CtlRun r;
    if (!p.waitForStarted(30000))
        return r;
    p.closeWriteChannel();
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline CtlRun Ctl(const QStringList& args, const QMap<QString, QString>& env = {}) {
    return RunCtlProcess(QStringLiteral(QUELNETCTL_EXE), args, env);
}

// Runs quelnetctl with all three standard streams on a terminal (a
// pseudo-terminal of 200 columns, TERM=xterm unless `env` says otherwise):
// `out` is everything the terminal received, standard output and standard
// error together, as raw bytes in UTF-8. Nothing is typed: use --yes where
// the command asks.
inline CtlRun CtlOnTerminal(const QStringList& args, const QMap<QString, QString>& env = {}) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.remove(QStringLiteral("QUELNET_PASSWORD"));
    e.remove(QStringLiteral("NO_COLOR"));
    e.insert(QStringLiteral("TERM"), QStringLiteral("xterm"));
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        e.insert(it.key(), it.value());
    QList<QByteArray> strings{QByteArray(QUELNETCTL_EXE)}, environment;
    for (const QString& a : args)
        strings << a.toUtf8();
    for (const QString& v : e.toStringList())
        environment << v.toUtf8();
    std::vector<char*> argv, envp;
    for (QByteArray& a : strings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (QByteArray& v : environment)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    int master = -1;
    winsize size{50, 200, 0, 0};
    CtlRun r;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0)
        return r;
    if (pid == 0) {
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break; // EIO once the program and its streams are gone
    }
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    r.out = QString::fromUtf8(bytes);
    return r;
}

// What a terminal shows of raw output: carriage return and erase-line
// rewrite the line, a line end starts the next one.
inline QStringList ScreenLines(const QString& raw) {
    QStringList screen{QString()};
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.mid(i, 4) == QLatin1String("\x1b[2K")) {
            screen.last().clear();
            i += 3;
        } else if (raw[i] == u'\r') {
            if (raw.mid(i + 1, 1) != QLatin1String("\n")) // the terminal's own CR before LF
                screen.last().clear();
        } else if (raw[i] == u'\n') {
            screen << QString();
        } else {
            screen.last() += raw[i];
        }
    }
    return screen;
}

// The user the permission tests run as: root passes every permission test, so
// when the tests run as root the program runs as the unprivileged uid 65534
// (setpriv); otherwise as the current user.
inline constexpr uid_t UnprivilegedUid = 65534;
inline uid_t TestUser() {
    return geteuid() == 0 ? UnprivilegedUid : geteuid();
}

// `program` with `args` as TestUser(). A file size limit (bytes, -1: none)
// makes every write beyond it fail, as on a full disk (SIGXFSZ ignored).
inline CtlRun RunAsTestUser(const QString& program, const QStringList& args, qint64 fileSizeLimit = -1) {
    QStringList line = QStringList{program} + args;
    QString runner = line.takeFirst();
    if (geteuid() == 0) {
        line = QStringList{"--reuid=" + QString::number(UnprivilegedUid),
                           "--regid=" + QString::number(UnprivilegedUid), "--clear-groups", runner} +
               line;
        runner = QStringLiteral("setpriv");
    }
    std::function<void()> prepare;
    if (fileSizeLimit >= 0)
        prepare = [fileSizeLimit] {
            std::signal(SIGXFSZ, SIG_IGN); // kept across exec
            rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        };
    return RunCtlProcess(runner, line, {}, prepare);
}

inline CtlRun CtlAsTestUser(const QStringList& args, qint64 fileSizeLimit = -1) {
    return RunAsTestUser(QStringLiteral(QUELNETCTL_EXE), args, fileSizeLimit);
}

inline QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Command bytes of the long frames a controller received, in order.
inline QList<int> LongCommands(const sim::SimThread& s) {
    QList<int> c;
    for (const QByteArray& r : s.Requests())
        if (r.size() > 12 && uchar(r[1]) == 0x80)
            c.append(uchar(r[12]));
    return c;
}

class CliTest : public ::testing::Test {
protected:
    sim::SimThread& Sim(sim::SimConfig config = {}) {
        config.restartDelayMs = 50;
        sims.push_back(std::make_unique<sim::SimThread>(config));
        EXPECT_TRUE(sims.back()->Start()) << sims.back()->ErrorText().toStdString();
        return *sims.back();
    }
    static QString Host(const sim::SimThread& s) { return "127.0.0.1:" + QString::number(s.TcpPort()); }
    static QString Down() { return "127.0.0.1:" + QString::number(ClosedPort()); }
    QString File(const QString& name) const { return dir.filePath(name); }
    QString HostsFile(const QStringList& hosts) {
        const QString path = File("hosts.txt");
        WriteAll(path, ("# three controllers\n" + hosts.join('\n') + '\n').toUtf8());
        return path;
    }

    std::vector<std::unique_ptr<sim::SimThread>> sims;
    QTemporaryDir dir;
};

} // namespace quelnet::test
