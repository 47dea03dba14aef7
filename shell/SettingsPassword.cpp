/*
 * Hashes and checks the settings password with libsodium's Argon2id string functions. sodium_init
 * runs once, on first use, through a function-local static; if it fails, PasswordDigest gives
 * nothing and IsPasswordDigest says no, so stored values are then compared as plain text.
 */
#include "SettingsPassword.h"

#include "BuildSettings.h"

#include <QByteArray>
#include <QString>

#include <sodium.h>

static bool SodiumReady() {
    // A static local is initialised once, thread-safely, so sodium_init runs at most once and its
    // outcome is remembered.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString PasswordDigest(const QString& password) {
    if (!SodiumReady())
        return {};
    const QByteArray utf8 = password.toUtf8();
    char digest[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(digest, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    // The libsodium string is ASCII, so Latin-1 conversion keeps it byte for byte.
    return QString::fromLatin1(digest);
}

bool IsPasswordDigest(const QString& stored) {
    if (!stored.startsWith(QLatin1String(crypto_pwhash_STRPREFIX)) || !SodiumReady())
        return false;
    const QByteArray text = stored.toUtf8();
    // libsodium reads at most STRBYTES; a longer text cannot be one of its strings.
    if (text.size() >= static_cast<qsizetype>(crypto_pwhash_STRBYTES))
        return false;
    // -1 means libsodium cannot decode it; 0 or 1 only say whether the costs are today's.
    return crypto_pwhash_str_needs_rehash(text.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

bool PasswordMatches(const QString& stored, const QString& entered) {
    // A value not in digest form, such as the build's default, is compared exactly.
    if (!IsPasswordDigest(stored))
        return stored == entered;
    const QByteArray digest = stored.toUtf8();
    const QByteArray utf8 = entered.toUtf8();
    return crypto_pwhash_str_verify(digest.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

QString DefaultSettingsPassword() {
    return QString::fromUtf8(kDefaultSettingsPassword);
}
