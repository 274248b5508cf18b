/*
 * Resolves a host name, opens a non-blocking stream socket to the first address that answers, and
 * then sends bytes or reads one line over it. FSocket is the shared state: -1 means no connection,
 * and SendAll and ReceiveLine throw then, so Connect must have succeeded first. Both try the
 * system call at once and turn to WaitFor only when it would block, so TimeoutMs limits each wait
 * and not the whole transfer.
 */
#include "trvTcpClient.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace trv {

namespace {

[[noreturn]] void RaiseErrno(int Error)
{
    throw ESocketError(QString::fromStdString(std::generic_category().message(Error)));
}

// Starts a non-blocking connect to one address and waits for its outcome.
int ConnectTo(const addrinfo& Address, int TimeoutMs)
{
    const int fd =
        ::socket(Address.ai_family, Address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, Address.ai_protocol);
    if (fd < 0)
        return -1;
    if (::connect(fd, Address.ai_addr, Address.ai_addrlen) == 0)
        return fd;
    if (errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int ready;
        do
            ready = ::poll(&p, 1, TimeoutMs);
        while (ready < 0 && errno == EINTR);
        // Being writable does not yet mean connected, because a refused connect wakes the poll
        // too; SO_ERROR tells the two apart.
        int error = 0;
        socklen_t length = sizeof error;
        if (ready > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
            return fd;
    }
    ::close(fd);
    return -1;
}

} // namespace

TTcpClient::~TTcpClient()
{
    Close();
}

void TTcpClient::Close()
{
    if (FSocket >= 0)
        ::close(FSocket);
    // Back to -1, so that a second Close, or the destructor after it, does not close a number that
    // another file may have got since.
    FSocket = -1;
}

bool TTcpClient::Connect(const QByteArray& Host, const QByteArray& Port, int TimeoutMs)
{
    Close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(Host.constData(), Port.constData(), &hints, &found) != 0)
        return false;
    // Each address gets the full TimeoutMs, so three silent ones at 5000 ms can take 15 seconds.
    for (const addrinfo* a = found; a && FSocket < 0; a = a->ai_next)
        FSocket = ConnectTo(*a, TimeoutMs);
    ::freeaddrinfo(found);
    return FSocket >= 0;
}

bool TTcpClient::WaitFor(short Events, int TimeoutMs)
{
    pollfd p{FSocket, Events, 0};
    for (;;) {
        const int ready = ::poll(&p, 1, TimeoutMs);
        if (ready > 0)
            return true;
        if (ready == 0)
            return false;
        if (errno != EINTR)
            RaiseErrno(errno);
    }
}

void TTcpClient::SendAll(const QByteArray& Data, int TimeoutMs)
{
    if (FSocket < 0)
        RaiseErrno(ENOTCONN);
    qsizetype sent = 0;
    while (sent < Data.size()) {
        // MSG_NOSIGNAL turns a connection closed by the peer into an EPIPE error here, where
        // SIGPIPE would end the process.
        const ssize_t n = ::send(FSocket, Data.constData() + sent, size_t(Data.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            RaiseErrno(errno);
        if (!WaitFor(POLLOUT, TimeoutMs))
            throw ESocketError(QStringLiteral("Write timed out."));
    }
}

QByteArray TTcpClient::ReceiveLine(int TimeoutMs, int MaxLength)
{
    if (FSocket < 0)
        RaiseErrno(ENOTCONN);
    QByteArray line;
    char buffer[4096];
    qsizetype searched = 0;
    for (;;) {
        const qsizetype end = line.indexOf("\r\n", searched);
        // The one byte extra leaves room for a CR whose LF is still to come: with MaxLength 10, 11
        // bytes without a line end pass and 12 fail.
        if (end > qsizetype(MaxLength) || (end < 0 && line.size() > qsizetype(MaxLength) + 1))
            throw ESocketError(QStringLiteral("The reply line is too long"));
        if (end >= 0)
            return line.left(end);
        // The next search starts one byte back, as CR and LF may come in separate reads: after
        // "OK\r" it starts at 2 and finds the pair once "\n" is there.
        searched = std::max<qsizetype>(0, line.size() - 1);
        const ssize_t n = ::recv(FSocket, buffer, sizeof buffer, 0);
        if (n > 0) {
            line.append(buffer, n);
            continue;
        }
        if (n == 0)
            throw ESocketError(QStringLiteral("Connection closed before the reply line ended"));
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            RaiseErrno(errno);
        if (!WaitFor(POLLIN, TimeoutMs))
            throw ESocketError(QStringLiteral("Read timed out."));
    }
}

} // namespace trv
