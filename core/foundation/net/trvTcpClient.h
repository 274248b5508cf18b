#pragma once

// A small blocking TCP client over POSIX sockets, with a time limit on each
// step: connecting, sending, and receiving one line that ends in CR LF.

#include "trvSysUtils.h"

#include <QByteArray>

namespace trv {

// A failure of the socket layer; the message says what went wrong.
class ESocketError : public Exception
{
public:
    using Exception::Exception;
};

class TTcpClient
{
public:
    TTcpClient() = default;
    ~TTcpClient();
    TTcpClient(const TTcpClient&) = delete;
    TTcpClient& operator=(const TTcpClient&) = delete;

    // Tries every address of Host in turn; false when none accepts within
    // TimeoutMs.
    bool Connect(const QByteArray& Host, const QByteArray& Port, int TimeoutMs);
    bool Connected() const { return FSocket >= 0; }
    // ESocketError when the bytes cannot all be sent within TimeoutMs.
    void SendAll(const QByteArray& Data, int TimeoutMs);
    // The bytes up to the first CR LF, without it; what follows is dropped.
    // ESocketError when the peer closes first, no byte comes for TimeoutMs
    // ("Read timed out."), or the line grows past MaxLength bytes.
    QByteArray ReceiveLine(int TimeoutMs, int MaxLength);
    void Close();

private:
    // Waits until the socket is ready for Events; false on timeout.
    bool WaitFor(short Events, int TimeoutMs);

    int FSocket = -1;
};

} // namespace trv
