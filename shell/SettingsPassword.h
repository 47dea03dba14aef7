#pragma once

class QString;

// Shown when PasswordDigest gives nothing.
inline constexpr char kPasswordNotEncrypted[] = "Parola noua nu a putut fi criptata.....";

// The settings password is kept either as a libsodium Argon2id string ("$argon2id$...", salted,
// one-way) or as a plain value: one typed into the settings file by hand, or the build's default.

// A new digest with a fresh random salt; empty if libsodium cannot make one (out of memory).
QString PasswordDigest(const QString& password);
// True for a stored value in the digest form.
bool IsPasswordDigest(const QString& stored);
// A digest is verified; any other stored value must equal the entry exactly, letter case included.
bool PasswordMatches(const QString& stored, const QString& entered);
// The password in force while the settings file holds none (a setting of the build).
QString DefaultSettingsPassword();
