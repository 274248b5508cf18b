#pragma once

// Protection of small secrets (a stored proxy password) for the current
// user: AES-256-GCM under a random per-user key kept in a file of mode 0600
// in the per-user config folder. Only someone who can read that file (the
// same user on the same machine) can turn a protected text back.
//
// A protected text is the marker followed by the Base64 of nonce, ciphertext
// and tag. Texts without the marker are not protected.

#include <QString>

namespace trv {

class TUserDataProtection
{
public:
    TUserDataProtection() = delete;

    static const QString& Marker();

    // Raises trv::Exception when the key cannot be made or read; one that
    // cannot be made carries, nested, the save's error that names the key
    // file and gives the system's reason.
    static QString ProtectText(const QString& Clear);
    // False (Clear untouched) when Stored is not a protected text, or when it
    // cannot be unprotected with this user's key.
    static bool UnprotectText(const QString& Stored, QString& Clear);
    static bool IsProtectedText(const QString& Stored);

    // The key file: "Trevalonics/Keys/user.key" in the per-user config folder.
    static QString KeyFileName();
};

} // namespace trv
