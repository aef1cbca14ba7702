#pragma once
// The permission bits of files and folders a test made the program write, and
// the usual umask (022, every new file readable by all) for the duration of a
// test, inherited by the programs it starts.
#include <QFile>
#include <QString>
#include <sys/stat.h>

namespace quelnet::test {

// The permission bits (07777) of the path; -1 when it is not there.
inline int ModeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

class UsualUmask {
public:
    UsualUmask() : m_old(::umask(022)) {}
    ~UsualUmask() { ::umask(m_old); }
    UsualUmask(const UsualUmask&) = delete;
    UsualUmask& operator=(const UsualUmask&) = delete;

private:
    mode_t m_old;
};

} // namespace quelnet::test
