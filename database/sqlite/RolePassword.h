#pragma once

#include <QByteArray>
#include <QString>

namespace kelmodb {

// PBKDF2 with HMAC-SHA-256 (RFC 8018), `length` bytes of derived key.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length = 32);

// What is stored of a password: never the password itself.
struct PasswordHash {
    QByteArray salt;
    QByteArray hash;
    int iterations = 0;
};

// A fresh random salt and the hash of `password` with it.
PasswordHash hashPassword(const QString& password, int iterations = 20000);

// Whether `password` gives `stored.hash` (compared in constant time).
bool passwordMatches(const QString& password, const PasswordHash& stored);

}  // namespace kelmodb
