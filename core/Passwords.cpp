#include "core/Passwords.h"

#include <sodium.h>

#include <QList>

#include <atomic>
#include <stdexcept>

namespace orv {

namespace {

std::atomic<HashCost> g_cost{HashCost::Interactive};

bool ensureSodium() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The work factor as a hash spells it: "m=<KiB>,t=<passes>,p=1".
QByteArray factorText(unsigned long long opslimit, size_t memlimit) {
    return "m=" + QByteArray::number(static_cast<qulonglong>(memlimit / 1024)) +
           ",t=" + QByteArray::number(opslimit) + ",p=1";
}

// A stored hash names its own work factor, and whoever can write into the
// shared database could plant one that takes gigabytes and seconds at every
// log-in (each log-in checks every user's hash).  Only the factors this
// program writes are accepted.
bool hasOwnFactor(const QByteArray& stored) {
    if (stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QList<QByteArray> parts = stored.split('$'); // "", "argon2id", "v=19", factor, salt, hash
    if (parts.size() != 6 || !parts[0].isEmpty() || parts[1] != "argon2id" || parts[2] != "v=19")
        return false;
    return parts[3] == factorText(crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) ||
           parts[3] == factorText(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
}

} // namespace

void SetPasswordHashCost(HashCost cost) { g_cost = cost; }

QByteArray HashPassword(const QString& password) {
    if (!ensureSodium())
        throw std::runtime_error("libsodium could not be initialised");
    QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const bool minimum = g_cost == HashCost::Minimum;
    const int rc = crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                                     minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                     minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE);
    sodium_memzero(utf8.data(), static_cast<size_t>(utf8.size()));
    if (rc != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QByteArray(out);
}

bool VerifyPassword(const QString& password, const QByteArray& storedHash) {
    if (!ensureSodium() || !IsPasswordHash(storedHash))
        return false;
    QByteArray utf8 = password.toUtf8();
    const QByteArray stored = storedHash + '\0';
    const bool ok = crypto_pwhash_str_verify(stored.constData(), utf8.constData(),
                                             static_cast<unsigned long long>(utf8.size())) == 0;
    sodium_memzero(utf8.data(), static_cast<size_t>(utf8.size()));
    return ok;
}

bool IsPasswordHash(const QByteArray& stored) { return stored.startsWith("$argon2id$") && hasOwnFactor(stored); }

void WipeString(QString& text) {
    if (!text.isEmpty()) {
        text.detach();
        sodium_memzero(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    }
    text.clear();
}

} // namespace orv
