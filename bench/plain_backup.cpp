// The plainest client doing a configuration back-up, for the command line's
// fixed cost: no toolkit, blocking sockets, loopback only.
// Usage: plain_backup PORT HEADER CONFIG TEXTS
//   - HEADER: the first 12 bytes of a long request in hex (D5 80 0D, the
//     password digest, F0, four FF), as the caller computed them;
//   - one connection: the read preparation (0xAF, reply code 0xBF), then
//     pages 6-37 and 41-168 read (0xA0 with A2 A1 A0, 275-byte replies);
//   - CONFIG and TEXTS written as a careful program writes them: a new file
//     beside the old one, synced, renamed over it; "-" writes nothing (the
//     transfer alone).
// Exit status 0 when every step went as expected.
#include "PlainSocket.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>

enum { PageSize = 256, Header = 12, ReplyHeader = 16, PageReply = ReplyHeader + 3 + PageSize };

static unsigned char g_header[Header];

// One long request with `payloadLen` bytes of payload; the whole reply of
// `replyLen` bytes is read into `reply` and its code checked.
static bool Exchange(int fd, unsigned char command, const unsigned char* payload, int payloadLen,
                     unsigned char* reply, int replyLen, unsigned char code) {
    unsigned char frame[ReplyHeader + 3];
    memcpy(frame, g_header, Header);
    frame[12] = command;
    frame[13] = 0;
    frame[14] = static_cast<unsigned char>(payloadLen >> 8);
    frame[15] = static_cast<unsigned char>(payloadLen);
    if (payloadLen > 0)
        memcpy(frame + ReplyHeader, payload, size_t(payloadLen));
    const size_t n = ReplyHeader + size_t(payloadLen);
    return send(fd, frame, n, MSG_NOSIGNAL) == ssize_t(n) && ReceiveAll(fd, reply, size_t(replyLen)) &&
           reply[12] == code;
}

static bool ReadPages(int fd, int first, int end, unsigned char* out) {
    unsigned char reply[PageReply];
    for (int p = first; p < end; ++p) {
        const unsigned address = unsigned(p) * PageSize;
        const unsigned char where[3] = {static_cast<unsigned char>(address >> 16),
                                        static_cast<unsigned char>(address >> 8),
                                        static_cast<unsigned char>(address)};
        if (!Exchange(fd, 0xA0, where, 3, reply, PageReply, 0xB0) ||
            memcmp(reply + ReplyHeader, where, 3) != 0)
            return false;
        memcpy(out + (p - first) * PageSize, reply + ReplyHeader + 3, PageSize);
    }
    return true;
}

static bool WriteFile(const char* path, const unsigned char* bytes, size_t n) {
    if (strcmp(path, "-") == 0)
        return true;
    const std::string temp = std::string(path) + ".new";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = write(fd, bytes, n) == ssize_t(n) && fdatasync(fd) == 0;
    return close(fd) == 0 && ok && rename(temp.c_str(), path) == 0;
}

int main(int argc, char** argv) {
    static unsigned char config[32 * PageSize], texts[128 * PageSize];
    if (argc != 5 || strlen(argv[2]) != 2 * Header)
        return 2;
    for (int i = 0; i < Header; ++i)
        g_header[i] =
            static_cast<unsigned char>(strtoul(std::string(argv[2] + 2 * i, 2).c_str(), nullptr, 16));
    const int fd = Open(static_cast<unsigned short>(atoi(argv[1])));
    if (fd < 0)
        return 1;
    unsigned char reply[ReplyHeader];
    const bool read = Exchange(fd, 0xAF, nullptr, 0, reply, ReplyHeader, 0xBF) &&
                      ReadPages(fd, 6, 38, config) && ReadPages(fd, 41, 169, texts);
    close(fd);
    return read && WriteFile(argv[3], config, sizeof config) && WriteFile(argv[4], texts, sizeof texts) ? 0
                                                                                                        : 1;
}
