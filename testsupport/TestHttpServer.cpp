/*
 * Serves HTTP on a loopback port, plain or over TLS, and issues the certificates for it. An
 * acceptor thread gives each connection a worker thread, in which Serve reads one request, records
 * it, asks the handler and writes the reply at once or in chunks. FLock guards the recorded
 * requests, the streams and the worker list; FStopSignal wakes delayed and held replies. Stop sets
 * the flag, then joins the acceptor and after it the workers, so no thread outlives the server.
 */
#include "TestHttpServer.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <stdexcept>

namespace trvtest {

namespace {

std::string Fail(const char* What)
{
    return std::string("test server: ") + What;
}

QByteArray BioText(BIO* Bio)
{
    char* Data = nullptr;
    const long Size = BIO_get_mem_data(Bio, &Data);
    // The pointer leads into the BIO's own memory; the array copies it, so the caller may free the
    // BIO afterwards.
    return QByteArray(Data, static_cast<qsizetype>(Size));
}

void AddExtension(X509* Cert, X509* Issuer, int Nid, const char* Value)
{
    X509V3_CTX Ctx;
    // Key identifiers are worked out from these two certificates, so Cert needs its public key,
    // and Issuer its own key identifier, before this is called.
    X509V3_set_ctx(&Ctx, Issuer, Cert, nullptr, nullptr, 0);
    X509_EXTENSION* Ext = X509V3_EXT_conf_nid(nullptr, &Ctx, Nid, Value);
    if (!Ext)
        throw std::runtime_error(Fail("bad certificate extension"));
    // X509_add_ext stores a copy, at the end for -1, so Ext is still freed here.
    X509_add_ext(Cert, Ext, -1);
    X509_EXTENSION_free(Ext);
}

X509* NewCertificate(EVP_PKEY* Key, const QString& CommonName, long Serial)
{
    X509* Cert = X509_new();
    // The field counts from 0: 2 means version 3, the one that allows extensions.
    X509_set_version(Cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(Cert), Serial);
    // Valid from an hour ago, which leaves room for clocks that differ a little, until 7 * 24 *
    // 3600 = 604800 seconds from now.
    X509_gmtime_adj(X509_getm_notBefore(Cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(Cert), 7 * 24 * 3600);
    X509_set_pubkey(Cert, Key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(Cert), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(CommonName.toUtf8().constData()), -1,
                               -1, 0);
    // Still without issuer, extensions and signature: the caller adds these in that order and owns
    // the certificate.
    return Cert;
}

} // namespace

// ---------------------------------------------------------------------------
// Requests and replies

QByteArray TTestHttpRequest::Header(const QByteArray& Name) const
{
    // The first match wins when a header is repeated. A missing header and an empty one both give
    // an empty array; HasHeader tells them apart.
    for (const auto& [Key, Value] : Headers)
        if (Key.compare(Name, Qt::CaseInsensitive) == 0)
            return Value;
    return QByteArray();
}

bool TTestHttpRequest::HasHeader(const QByteArray& Name) const
{
    for (const auto& Pair : Headers)
        if (Pair.first.compare(Name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

TTestHttpReply TTestHttpReply::Ok(const QByteArray& Body)
{
    TTestHttpReply Reply;
    Reply.Body = Body;
    return Reply;
}

TTestHttpReply TTestHttpReply::WithStatus(int Code, const QByteArray& Reason, const QByteArray& Body)
{
    TTestHttpReply Reply;
    Reply.Status = Code;
    Reply.Reason = Reason;
    Reply.Body = Body;
    return Reply;
}

// ---------------------------------------------------------------------------
// Certificate authority

struct TTestCertificateAuthority::TImpl
{
    EVP_PKEY* Key = nullptr;
    X509* Cert = nullptr;
    // The authority's own certificate has serial 1, so issued ones count from 2. Mutable because
    // IssueServer is const.
    mutable long NextSerial = 2;
};

TTestCertificateAuthority::TTestCertificateAuthority(const QString& CommonName)
    : FImpl(std::make_unique<TImpl>())
{
    FImpl->Key = EVP_EC_gen("P-256");
    if (!FImpl->Key)
        throw std::runtime_error(Fail("no CA key"));
    X509* Cert = NewCertificate(FImpl->Key, CommonName, 1);
    // Issuer and subject are the same: the certificate is self-signed.
    X509_set_issuer_name(Cert, X509_get_subject_name(Cert));
    AddExtension(Cert, Cert, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(Cert, Cert, NID_key_usage, "critical,keyCertSign,cRLSign");
    // IssueServer needs this identifier: its "keyid:always" copies it from here and fails when
    // there is none.
    AddExtension(Cert, Cert, NID_subject_key_identifier, "hash");
    // Signed last, since the signature covers the names and extensions set before it.
    X509_sign(Cert, FImpl->Key, EVP_sha256());
    FImpl->Cert = Cert;
}

TTestCertificateAuthority::~TTestCertificateAuthority()
{
    X509_free(FImpl->Cert);
    EVP_PKEY_free(FImpl->Key);
}

QByteArray TTestCertificateAuthority::CertificatePem() const
{
    BIO* Bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(Bio, FImpl->Cert);
    const QByteArray Pem = BioText(Bio);
    BIO_free(Bio);
    return Pem;
}

TTlsIdentity TTestCertificateAuthority::IssueServer(const QString& SubjectAltNames) const
{
    EVP_PKEY* Key = EVP_EC_gen("P-256");
    if (!Key)
        throw std::runtime_error(Fail("no server key"));
    X509* Cert = NewCertificate(Key, QStringLiteral("Test server"), FImpl->NextSerial++);
    X509_set_issuer_name(Cert, X509_get_subject_name(FImpl->Cert));
    AddExtension(Cert, FImpl->Cert, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(Cert, FImpl->Cert, NID_key_usage, "critical,digitalSignature");
    AddExtension(Cert, FImpl->Cert, NID_ext_key_usage, "serverAuth");
    AddExtension(Cert, FImpl->Cert, NID_authority_key_identifier, "keyid:always");
    AddExtension(Cert, FImpl->Cert, NID_subject_alt_name, SubjectAltNames.toUtf8().constData());
    // Signed with the authority's key, not the server's own, so a client that trusts
    // CertificatePem accepts it.
    X509_sign(Cert, FImpl->Key, EVP_sha256());

    TTlsIdentity Identity;
    BIO* Bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(Bio, Cert);
    Identity.CertificatePem = BioText(Bio);
    BIO_free(Bio);
    Bio = BIO_new(BIO_s_mem());
    // With no cipher the key is written unencrypted, so the server's constructor can read it
    // without a password.
    PEM_write_bio_PrivateKey(Bio, Key, nullptr, nullptr, 0, nullptr, nullptr);
    Identity.PrivateKeyPem = BioText(Bio);
    BIO_free(Bio);
    X509_free(Cert);
    EVP_PKEY_free(Key);
    return Identity;
}

// ---------------------------------------------------------------------------
// Server

struct TTestHttpServer::TTls
{
    SSL_CTX* Ctx = nullptr;
    ~TTls() { SSL_CTX_free(Ctx); }
};

namespace {

// One accepted connection, plain or TLS, with reads and writes that give up
// when the server stops.
class TConnection
{
public:
    // Takes over Fd, which the destructor closes. Stopping is kept by reference and must outlive
    // the connection.
    TConnection(int Fd, SSL_CTX* Ctx, const std::atomic<bool>& Stopping) : FFd(Fd), FStopping(Stopping)
    {
        timeval Tv{0, 100000}; // wake every 100 ms to look at the stop flag
        setsockopt(Fd, SOL_SOCKET, SO_RCVTIMEO, &Tv, sizeof Tv);
        setsockopt(Fd, SOL_SOCKET, SO_SNDTIMEO, &Tv, sizeof Tv);
        if (Ctx) {
            FSsl = SSL_new(Ctx);
            SSL_set_fd(FSsl, Fd);
        }
    }
    ~TConnection()
    {
        // The shutdown tells the client that the TLS stream ends here and needs the socket still
        // open. SSL_free leaves a descriptor set by SSL_set_fd open, so it is closed separately.
        if (FSsl) {
            SSL_shutdown(FSsl);
            SSL_free(FSsl);
        }
        ::close(FFd);
    }

    bool Handshake()
    {
        if (!FSsl)
            return true;
        return Retry([&] { return SSL_accept(FSsl); }) > 0;
    }

    // Bytes read (0 at the end of the stream or on failure).
    int Read(char* Buffer, int Size)
    {
        const int N = FSsl ? Retry([&] { return SSL_read(FSsl, Buffer, Size); })
                           : Retry([&] { return static_cast<int>(::recv(FFd, Buffer, Size, 0)); });
        // The end of the stream, a failure and a stop all come back as 0; callers treat them
        // alike.
        return N > 0 ? N : 0;
    }

    bool WriteAll(const QByteArray& Data)
    {
        qsizetype Done = 0;
        while (Done < Data.size()) {
            const int Size = static_cast<int>(Data.size() - Done);
            // A call may take only part of the data, so the loop goes on from Done. At and Size
            // stay fixed while Retry repeats a call, as SSL_write requires after an unfinished
            // write.
            const char* At = Data.constData() + Done;
            const int N = FSsl ? Retry([&] { return SSL_write(FSsl, At, Size); })
                               : Retry([&] { return static_cast<int>(::send(FFd, At, Size, MSG_NOSIGNAL)); });
            if (N <= 0)
                return false;
            Done += N;
        }
        return true;
    }

private:
    // Repeats a call that timed out until it works, fails (the client hung
    // up) or the server stops. No time limit: a client that a loaded machine
    // starves is still there, and the test ends the server when it is done.
    template <class F> int Retry(F&& Call)
    {
        for (;;) {
            // Cleared so that a value left by an earlier call is not taken for this call's
            // time-out.
            errno = 0;
            const int N = Call();
            if (N > 0)
                return N;
            bool Again = errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
            if (FSsl) {
                // Has to follow the TLS call directly, on the same thread, because it also looks
                // at OpenSSL's error queue. The queue is emptied below so that old errors do not
                // colour the next result.
                const int Error = SSL_get_error(FSsl, N);
                Again = Error == SSL_ERROR_WANT_READ || Error == SSL_ERROR_WANT_WRITE ||
                        (Error == SSL_ERROR_SYSCALL && Again);
                ERR_clear_error();
            } else if (N == 0) {
                // On a plain socket 0 is the orderly end of the stream, which no repeat would
                // change.
                return 0;
            }
            // The stop flag counts only after a call that got nothing done, so a blocked call
            // notices a stop after its 100 ms time-out.
            if (!Again || FStopping)
                return N;
        }
    }

    int FFd;
    SSL* FSsl = nullptr;
    const std::atomic<bool>& FStopping;
};

// True when the client has closed (or reset) the connection. A client sends
// nothing after its request, so anything readable is the end.
bool ClosedByClient(int Fd)
{
    // The time-out of 0 matters: Serve calls this with FLock held, so it must not wait.
    pollfd P{Fd, POLLIN | POLLRDHUP, 0};
    if (::poll(&P, 1, 0) <= 0)
        return false;
    if (P.revents & (POLLRDHUP | POLLHUP | POLLERR))
        return true;
    // MSG_PEEK leaves the byte in the socket. Bytes still waiting there count as an open
    // connection.
    char C = 0;
    return ::recv(Fd, &C, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
}

bool ParseHead(const QByteArray& Head, TTestHttpRequest& Request)
{
    // Lines are split at the line feed and trimmed, which takes off the carriage return.
    const QList<QByteArray> Lines = Head.split('\n');
    const QList<QByteArray> First = Lines.value(0).trimmed().split(' ');
    if (First.size() != 3)
        return false;
    Request.Method = First[0];
    Request.Target = First[1];
    Request.Version = First[2];
    for (qsizetype I = 1; I < Lines.size(); ++I) {
        const QByteArray Line = Lines[I].trimmed();
        const qsizetype Colon = Line.indexOf(':');
        if (Colon > 0)
            Request.Headers.append({Line.left(Colon).trimmed(), Line.mid(Colon + 1).trimmed()});
    }
    return true;
}

} // namespace

TTestHttpServer::TTestHttpServer(THandler Handler, std::optional<TTlsIdentity> Tls)
    : FHandler(std::move(Handler))
{
    if (Tls) {
        FTls = std::make_unique<TTls>();
        FTls->Ctx = SSL_CTX_new(TLS_server_method());
        BIO* CertBio =
            BIO_new_mem_buf(Tls->CertificatePem.constData(), static_cast<int>(Tls->CertificatePem.size()));
        BIO* KeyBio =
            BIO_new_mem_buf(Tls->PrivateKeyPem.constData(), static_cast<int>(Tls->PrivateKeyPem.size()));
        X509* Cert = PEM_read_bio_X509(CertBio, nullptr, nullptr, nullptr);
        EVP_PKEY* Key = PEM_read_bio_PrivateKey(KeyBio, nullptr, nullptr, nullptr);
        // The context takes its own references to both, so they are freed below whether this
        // worked or not; the free functions accept null.
        const bool Ok = Cert && Key && SSL_CTX_use_certificate(FTls->Ctx, Cert) == 1 &&
                        SSL_CTX_use_PrivateKey(FTls->Ctx, Key) == 1;
        X509_free(Cert);
        EVP_PKEY_free(Key);
        BIO_free(CertBio);
        BIO_free(KeyBio);
        if (!Ok)
            throw std::runtime_error(Fail("bad TLS identity"));
    }

    FListenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in Addr{};
    Addr.sin_family = AF_INET;
    Addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname then reads back. Servers of
    // tests running side by side do not collide.
    Addr.sin_port = 0;
    socklen_t Len = sizeof Addr;
    if (FListenFd < 0 || ::bind(FListenFd, reinterpret_cast<sockaddr*>(&Addr), sizeof Addr) != 0 ||
        ::listen(FListenFd, 16) != 0 ||
        ::getsockname(FListenFd, reinterpret_cast<sockaddr*>(&Addr), &Len) != 0)
        throw std::runtime_error(Fail("cannot listen on loopback"));
    FPort = ntohs(Addr.sin_port);
    // Started last, since AcceptLoop uses the listening socket at once.
    FAcceptor = std::thread([this] { AcceptLoop(); });
}

TTestHttpServer::~TTestHttpServer()
{
    Stop();
}

QString TTestHttpServer::Url(const QString& Path) const
{
    // The port is filled in before Path is added, so a percent sign in Path is not taken for a
    // placeholder.
    return (FTls ? QStringLiteral("https://localhost:%1") : QStringLiteral("http://127.0.0.1:%1"))
               .arg(FPort) +
           Path;
}

QList<TTestHttpRequest> TTestHttpServer::Requests() const
{
    std::lock_guard Guard(FLock);
    return FRequests;
}

int TTestHttpServer::RequestCount() const
{
    std::lock_guard Guard(FLock);
    return static_cast<int>(FRequests.size());
}

void TTestHttpServer::Stop()
{
    {
        std::lock_guard Guard(FLock);
        // A repeated call returns at once, so the destructor may follow an explicit Stop.
        if (FStopping)
            return;
        // Set under the lock: a thread in WaitOrStop cannot miss the signal between its look at
        // the flag and its wait.
        FStopping = true;
        FStopSignal.notify_all();
    }
    // Joined before the workers: once the acceptor has ended, no worker can be added behind the
    // swap below.
    if (FAcceptor.joinable())
        FAcceptor.join();
    std::vector<std::thread> Workers;
    {
        std::lock_guard Guard(FLock);
        Workers.swap(FWorkers);
    }
    // Joined without FLock, which the workers still need in order to finish.
    for (std::thread& W : Workers)
        W.join();
    if (FListenFd >= 0)
        ::close(FListenFd);
    FListenFd = -1;
}

bool TTestHttpServer::WaitOrStop(int Milliseconds)
{
    std::unique_lock Guard(FLock);
    // True is returned only when the whole delay has passed; this case has no such end and reports
    // false at the stop.
    if (Milliseconds == TTestHttpReply::UntilStopped) {
        FStopSignal.wait(Guard, [this] { return FStopping.load(); });
        return false;
    }
    return !FStopSignal.wait_for(Guard, std::chrono::milliseconds(Milliseconds),
                                 [this] { return FStopping.load(); });
}

void TTestHttpServer::AcceptLoop()
{
    // OpenSSL writes to the socket without MSG_NOSIGNAL: a client that hangs
    // up (as after refusing the certificate) must not end the test run. With
    // the signal blocked in the server's threads (its connection threads
    // inherit the mask) such a write fails with EPIPE instead.
    sigset_t Pipe;
    sigemptyset(&Pipe);
    sigaddset(&Pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &Pipe, nullptr);
    while (!FStopping) {
        // Polls for 50 ms at a time, so the loop sees the stop flag even when no client comes.
        pollfd P{FListenFd, POLLIN, 0};
        if (::poll(&P, 1, 50) <= 0)
            continue;
        const int Fd = ::accept4(FListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (Fd < 0)
            continue;
        // Counted before the TLS handshake, so connections whose handshake fails are included.
        ++FConnections;
        std::lock_guard Guard(FLock);
        // A finished thread stays in the list until Stop joins it.
        FWorkers.emplace_back([this, Fd] { Serve(Fd); });
    }
}

void TTestHttpServer::Serve(int Fd)
{
    TConnection Conn(Fd, FTls ? FTls->Ctx : nullptr, FStopping);
    if (!Conn.Handshake())
        return;

    QByteArray Data;
    char Buffer[16384];
    qsizetype HeadEnd = -1;
    // The head may come in several pieces, and the last one may already hold the start of the
    // body.
    while ((HeadEnd = Data.indexOf("\r\n\r\n")) < 0) {
        const int N = Conn.Read(Buffer, sizeof Buffer);
        // The limit of 1048576 bytes is tested before the append, so the data may pass it by up to
        // one buffer.
        if (N == 0 || Data.size() > 1024 * 1024)
            return;
        Data.append(Buffer, N);
    }
    TTestHttpRequest Request;
    if (!ParseHead(Data.left(HeadEnd), Request))
        return;
    // A missing or unreadable length gives 0; the body is then whatever arrived together with the
    // head.
    const qsizetype Length = Request.Header("Content-Length").toLongLong();
    Request.Body = Data.mid(HeadEnd + 4);
    while (Request.Body.size() < Length) {
        const int N = Conn.Read(Buffer, sizeof Buffer);
        // A body that ends short of its announced length drops the request unrecorded and
        // unanswered.
        if (N == 0)
            return;
        Request.Body.append(Buffer, N);
    }
    {
        // Recorded before the handler runs, so a test can see a request whose reply is still
        // delayed or held.
        std::lock_guard Guard(FLock);
        FRequests.append(Request);
    }

    // Called without FLock, so a handler may itself ask for Requests or Streams. Handlers of
    // several connections can run at the same time.
    const TTestHttpReply Reply = FHandler ? FHandler(Request) : TTestHttpReply::Ok(QByteArray());
    // A delay cut short by the stop closes the connection without a reply.
    if (Reply.CloseWithoutReply || (Reply.DelayMs != 0 && !WaitOrStop(Reply.DelayMs)))
        return;
    QByteArray Out = "HTTP/1.1 " + QByteArray::number(Reply.Status) + ' ' + Reply.Reason + "\r\n";
    for (const auto& [Name, Value] : Reply.Headers)
        Out += Name + ": " + Value + "\r\n";
    Out += "Content-Length: " + QByteArray::number(Reply.Body.size()) + "\r\nConnection: close\r\n\r\n";
    // A reply sent whole gets no entry in FStreams.
    if (Reply.ChunkBytes <= 0) {
        Out += Reply.Body;
        Conn.WriteAll(Out);
        return;
    }

    qsizetype Index = 0;
    {
        std::lock_guard Guard(FLock);
        // The position is kept rather than a pointer, because a later append may move the entries.
        Index = FStreams.size();
        TStreamEntry Entry;
        Entry.Seen.Total = Reply.Body.size();
        FStreams.append(Entry);
    }
    // Marks the stream ended before the connection closes its socket.
    auto End = [&](bool ClientClosed) {
        std::lock_guard Guard(FLock);
        FStreams[Index].Seen.ClientClosed = ClientClosed;
        FStreams[Index].Seen.Ended = true;
    };
    if (!Conn.WriteAll(Out))
        return End(true);
    int64_t Sent = 0;
    const int64_t Total = Reply.Body.size();
    while (Sent < Total) {
        // Equality is enough because the size below is cut to end exactly here. With 4000 bytes,
        // chunks of 1000 and a hold after 2500, it sends 1000, 1000 and 500, holds, then sends
        // 1000 and 500. A hold at the body's full length never takes effect, as the loop has
        // ended.
        if (Sent == Reply.HoldAfterBytes) {
            std::unique_lock Guard(FLock);
            FStreams[Index].Seen.Held = true;
            while (!FStreams[Index].Released && !FStopping) {
                if (ClosedByClient(Fd)) {
                    // End takes FLock itself, so it has to be released first.
                    Guard.unlock();
                    return End(true);
                }
                // Gives up the lock while waiting. The 10 ms rounds are for the client's hang-up,
                // which no signal announces.
                FStopSignal.wait_for(Guard, std::chrono::milliseconds(10));
            }
            if (FStopping) {
                Guard.unlock();
                return End(false);
            }
        }
        int64_t Size = std::min<int64_t>(Reply.ChunkBytes, Total - Sent);
        if (Reply.HoldAfterBytes > Sent)
            Size = std::min(Size, Reply.HoldAfterBytes - Sent);
        if (!Conn.WriteAll(Reply.Body.mid(Sent, Size)))
            return End(true);
        // Counts bytes handed to the socket; the client may not have read them yet.
        Sent += Size;
        std::lock_guard Guard(FLock);
        FStreams[Index].Seen.Sent = Sent;
    }
    End(false);
}

QList<TTestHttpStream> TTestHttpServer::Streams() const
{
    std::lock_guard Guard(FLock);
    QList<TTestHttpStream> Seen;
    // Copies taken under the lock, so the caller sees one moment of all streams and later progress
    // does not change them.
    for (const TStreamEntry& Entry : FStreams)
        Seen.append(Entry.Seen);
    return Seen;
}

void TTestHttpServer::ReleaseStream(int Index)
{
    std::lock_guard Guard(FLock);
    // The release is remembered, so one given before the stream reaches its hold lets it pass. An
    // index out of range changes nothing.
    if (Index >= 0 && Index < FStreams.size())
        FStreams[Index].Released = true;
    // Delayed replies wake as well, but their condition looks only at the stop flag and sends them
    // back to waiting.
    FStopSignal.notify_all();
}

} // namespace trvtest
