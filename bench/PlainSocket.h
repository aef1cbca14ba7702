/*
 * Blocking helpers: Open connects to a loopback port and returns the descriptor or -1, and SendAll
 * and ReceiveAll loop until exactly n bytes have moved.
 */
#pragma once
// Blocking loopback sockets of the plain client programs (plain_update,
// plain_backup): no toolkit, 127.0.0.1 only.
#include <arpa/inet.h>
#include <cstddef>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

inline int Open(unsigned short port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        // A failed connect still holds a descriptor, which is closed before returning -1.
        if (fd >= 0)
            close(fd);
        return -1;
    }
    // TCP_NODELAY sends small frames at once; a failure here is ignored.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

inline bool SendAll(int fd, const unsigned char* p, size_t n) {
    while (n > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
        const ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

inline bool ReceiveAll(int fd, unsigned char* p, size_t n) {
    while (n > 0) {
        const ssize_t r = recv(fd, p, n, 0);
        // Zero means the peer closed before n bytes arrived; the bytes already read stay in the
        // buffer.
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}
