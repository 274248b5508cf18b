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

    // Raises trv::Exception when no key can be had; one that cannot be made
    // carries, nested, the save's error that names the key file and gives
    // the system's reason. A key file that is there but cannot be used for a
    // new secret (readable by others: it may be known; not 32 bytes; not a
    // file of this user's) is set aside under a free name beside it (never
    // deleted: it may be the only key that opens values stored before) and
    // a new key made in its place, through the link that two makers share;
    // SetAside then receives words for the user that name both files and
    // say what was wrong. A refused write of the new key leaves the old one
    // as it was.
    static QString ProtectText(const QString& Clear, QString* SetAside = nullptr);
    // False (Clear untouched) when Stored is not a protected text, or when it
    // cannot be unprotected with this user's key; WhyNot then receives why in
    // words (another key, one set aside or lost, protected it; the key file
    // is not there or cannot be used), empty when Stored is not protected.
    // A key readable by others still opens what it protected.
    static bool UnprotectText(const QString& Stored, QString& Clear, QString* WhyNot = nullptr);
    static bool IsProtectedText(const QString& Stored);

    // The key file: "Trevalonics/Keys/user.key" in the per-user config folder.
    static QString KeyFileName();
};

} // namespace trv
