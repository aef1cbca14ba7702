#include "core/link/HttpClient.h"
#include "core/link/HttpModuleImage.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

namespace quelnet {

namespace {

QMutex g_mutex;
HttpPostFunction g_post = nullptr; // once loaded
bool g_tried = false;              // a failed load is not repeated

// The module's file in memory, as a file descriptor that the dynamic loader
// can open by its /proc name. Empty and why in `error` when it cannot be made.
int ModuleFile(QString& error) {
    const QByteArrayView image = HttpModuleImage();
    const int fd = ::memfd_create("quelnet-http", MFD_CLOEXEC);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    for (qsizetype done = 0; done < image.size();) {
        const ssize_t n = ::write(fd, image.data() + done, size_t(image.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC));
            ::close(fd);
            return -1;
        }
        done += n;
    }
    return fd;
}

HttpPostFunction Load() {
    QMutexLocker lock(&g_mutex);
    if (g_post || g_tried)
        return g_post;
    g_tried = true;
    // Only a system that takes no file in memory or lacks Qt Network gets
    // here: said once on standard error, and every status-page request then
    // fails as if the controller were silent.
    QString error;
    const int fd = ModuleFile(error);
    if (fd >= 0) {
        const QByteArray name = "/proc/self/fd/" + QByteArray::number(fd);
        // Stays loaded for the rest of the run; the mapping keeps the file.
        if (void* module = ::dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL)) {
            g_post = reinterpret_cast<HttpPostFunction>(::dlsym(module, HttpModuleEntry));
            if (!g_post)
                error = QString::fromLocal8Bit(::dlerror());
        } else {
            error = QString::fromLocal8Bit(::dlerror());
        }
        ::close(fd);
    }
    if (!g_post)
        qWarning("Nie można załadować modułu HTTP: %s", qUtf8Printable(error));
    return g_post;
}

} // namespace

bool PostHttp(const HttpPost& request, HttpResult& result) {
    result = {};
    if (!QCoreApplication::instance())
        return false;
    const HttpPostFunction post = Load();
    return post && post(&request, &result);
}

} // namespace quelnet
