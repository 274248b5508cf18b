#pragma once

// Protection of small secrets (a stored proxy password) for the current
// user: AES-256-GCM under a random per-user key kept in a file of mode 0600
// in the per-user config folder. Only someone who can read that file (the
// same user on the same machine) can turn a protected text back.
//
// A protected text is the marker followed by the Base64 of nonce, ciphertext
// and tag. Texts without the marker are not protected.

#include <QString>

#include <functional>

namespace trv {

class TUserDataProtection
{
public:
    TUserDataProtection() = delete;

    static const QString& Marker();

    // Raises trv::Exception when no key can be had; one that cannot be made
    // carries, nested, the save's error that names the key file and gives
    // the system's reason.
    //
    // The key's name is looked at without following a link, and only a
    // regular file of this user's is opened (never waiting, whatever is
    // there): anything else is told as what it is ("a symbolic link", "a
    // named pipe", "a folder", "a device", "a socket").
    //
    // A key file that is there but cannot be used for a new secret
    // (readable by others: it may be known; not 32 bytes; not a file of this
    // user's) is set aside under a free name beside it (its bytes are never
    // lost: they may be the only key that opens values stored before) and a
    // new key made in the Keys folder; SetAside then receives words for the
    // user that name both files and say what was wrong. Nothing is ever
    // written through a link at the key's name.
    // - A regular file of this user's stays in place until the new key is
    //   whole on the disk, so a refused write leaves it as it was. One that
    //   others may read is kept as a copy of the owner's alone before it
    //   leaves the name: whenever the process is stopped, no second name
    //   holds its bytes readable by others.
    // - Anything else is moved away first (a new file must not be made
    //   through it) and comes back when the new key cannot be made.
    // Copies of the program that find no usable key take turns under a lock
    // of the Keys folder and look again under it: the later one takes the
    // key the first made, so every protected text opens with the key at the
    // name.
    static QString ProtectText(const QString& Clear, QString* SetAside = nullptr);
    // False (Clear untouched) when Stored is not a protected text, or when it
    // cannot be unprotected with this user's key; WhyNot then receives why in
    // words (another key, one set aside or lost, protected it; the key file
    // is not there or cannot be used), empty when Stored is not protected.
    // A key readable by others still opens what it protected.
    static bool UnprotectText(const QString& Stored, QString& Clear, QString* WhyNot = nullptr);
    static bool IsProtectedText(const QString& Stored);

    // For tests: Hook is called between the steps of setting a key aside
    // and making a new one, so that a test can stop the process there.
    static void SetStepHook(std::function<void()> Hook);

    // The key file: "Trevalonics/Keys/user.key" in the per-user config folder.
    static QString KeyFileName();
};

} // namespace trv
