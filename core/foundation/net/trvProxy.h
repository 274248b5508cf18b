#pragma once

// The user's web proxy choice, kept in "Trevalonics/Settings/Proxy
// Settings.xml" in the local application-data folder and applied to every
// new HTTP client. The password is stored protected for the current user; a
// clear password from an older file is still read and written back
// protected at the next save. A file that does not read whole is not lost:
// the values read before the fault are used, the file stays as it is until a
// save, which first keeps a copy of it beside it, and the program tells the
// user at start (UnreadText). A password protected with a key that is set
// aside, lost or cannot be used reads as none, and the user is told to enter
// it again (PasswordLostText).

#include "trvUnreadFileKeeper.h"

#include <QString>

#include <cstdint>

namespace trv {

// The proxy parameters of one HTTP client. Empty server: direct connection,
// whatever the environment's proxy variables say.
struct THttpProxyParams
{
    QString ProxyServer;
    int32_t ProxyPort = 0;
    QString ProxyUsername;
    QString ProxyPassword;
    bool BasicAuthentication = false;
};

class TProxySettings
{
public:
    // Reads the file; a missing file leaves the defaults, a bad one the
    // values read before the fault. Never raises.
    TProxySettings();
    // Saves when a setter was called, ignoring a failure to write.
    ~TProxySettings();
    TProxySettings(const TProxySettings&) = delete;
    TProxySettings& operator=(const TProxySettings&) = delete;

    bool Enabled() const { return FEnabled; }
    const QString& Server() const { return FServer; }
    int32_t Port() const { return FPort; }
    const QString& Username() const { return FUserName; }
    const QString& Password() const { return FPassword; }
    // True when a user name is set (a single blank counts).
    bool Authenticate() const { return !FUserName.isEmpty(); }

    void SetEnabled(bool Value);
    void SetServer(const QString& Value);
    void SetPort(int32_t Value);
    void SetUsername(const QString& Value);
    void SetPassword(const QString& Value);

    // Writes the file now, atomically and with mode 0600; raises on failure.
    // A file that did not read whole is first copied beside it (it is not
    // replaced when that fails). A per-user key set aside for the password
    // is told in a box at once.
    void Save();

    // Sets the client's proxy parameters from these settings.
    void Apply(THttpProxyParams& Client) const;
    // Reads the stored settings and applies them; writes nothing.
    static void ApplyTo(THttpProxyParams& Client);

    // The settings file (empty when its folder could not be prepared).
    const QString& FileName() const { return FFileName; }
    // The words that tell the user the file did not read whole, naming it
    // and saying why; empty when it did or is not there.
    QString UnreadText() const { return FUnreadFile.UnreadText(); }
    // The words that tell the user the saved password cannot be read and
    // must be entered again, saying why; empty when it was read or none is
    // saved. A password set since clears them.
    QString PasswordLostText() const;

private:
    void InitFilename();
    void RestoreDefaults();
    void LoadSettings();
    void SaveSettings();

    bool FChanged = false;
    QString FServer;
    int32_t FPort = 0;
    QString FUserName;
    QString FPassword;
    // Why the saved password could not be read; empty when it was.
    QString FPasswordLost;
    bool FEnabled = false;
    QString FFileName;
    TUnreadFileKeeper FUnreadFile{QStringLiteral("proxy settings"), QStringLiteral("Proxy")};
};

} // namespace trv
