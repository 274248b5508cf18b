#pragma once

// A minimal client for line-oriented TCP services: connect, send one line,
// read one line back, disconnect. Texts travel as Latin-1, one byte per
// character, each line ending in CR LF.

#include <QString>

#include <cstdint>
#include <functional>

namespace trv {

using TNetworkMessageSuccessProc = std::function<void(const QString& Reply)>;
using TNetworkMessageErrorProc = std::function<void(const QString& Message)>;

class TNetworkMessage
{
public:
    TNetworkMessage(const QString& Host, int32_t Port);

    const QString& Host() const { return FHost; }
    void SetHost(const QString& Value) { FHost = Value; }
    int32_t Port() const { return FPort; }
    void SetPort(int32_t Value) { FPort = Value; }
    // How long connecting may take, and how long the reply may stall.
    int ConnectTimeoutMs() const { return FConnectTimeoutMs; }
    void SetConnectTimeoutMs(int Value) { FConnectTimeoutMs = Value; }
    int ReadTimeoutMs() const { return FReadTimeoutMs; }
    void SetReadTimeoutMs(int Value) { FReadTimeoutMs = Value; }

    // One exchange on the calling thread; returns the reply line. Raises
    // Exception "Connection failed" when no connection can be made, the
    // socket layer's ESocketError for later failures, and
    // EArgumentException for a message holding CR or LF (it would send more
    // than one line).
    QString Send(const QString& Message);
    // The same exchange on a new thread; returns at once. The callbacks run
    // on that thread, or with SyncToMainThread later on the main thread
    // (queued, not waited for). Either may be empty. The exchange works on
    // a copy of the settings, so this object may go before it ends.
    void Send(const QString& Message, const TNetworkMessageSuccessProc& OnSuccess,
              const TNetworkMessageErrorProc& OnError, bool SyncToMainThread);

    static constexpr int DefaultConnectTimeoutMs = 10000;
    static constexpr int DefaultReadTimeoutMs = 30000;
    static constexpr int MaxReplyLength = 1 << 20;

private:
    QString FHost;
    int32_t FPort;
    int FConnectTimeoutMs = DefaultConnectTimeoutMs;
    int FReadTimeoutMs = DefaultReadTimeoutMs;
};

} // namespace trv
