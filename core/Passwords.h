#pragma once

#include <QByteArray>
#include <QString>

namespace orv {

// Passwords are stored as Argon2id hashes (libsodium's crypto_pwhash_str):
// salted, slow to guess, never reversible.  Comparing is exact, letter case
// included.
QByteArray HashPassword(const QString& password);
// False, at once, for a hash with another work factor than the program's own.
bool VerifyPassword(const QString& password, const QByteArray& storedHash);
// True when the stored text is a hash this program writes: Argon2id with
// one of the two work factors below.
bool IsPasswordHash(const QByteArray& stored);

// The work factor of new hashes.  Interactive by default (a log-in walks the
// users, so each check must stay well under a second); the tests use the
// minimum to stay fast.  Stored hashes carry their own factor; one that is
// neither of these two is never checked.
enum class HashCost { Minimum, Interactive };
void SetPasswordHashCost(HashCost cost);

// Overwrites the characters before the string lets go of them.
void WipeString(QString& text);

} // namespace orv
