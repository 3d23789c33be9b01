/*
 * Derives salted password hashes and checks a password by deriving again with the salt, iterations
 * and length stored beside the hash, so hashes made with other settings still verify.
 */
#include "database/sqlite/RolePassword.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <algorithm>

namespace kelmodb {

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, iterations,
                                              quint64(length));
}

PasswordHash hashPassword(const QString& password, int iterations) {
    PasswordHash stored;
    stored.salt.resize(16);
    // Four 32-bit words fill the 16 bytes sized above; the two numbers must change together.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(stored.salt.data()), 4);
    stored.iterations = iterations;
    stored.hash = pbkdf2Sha256(password.toUtf8(), stored.salt, iterations);
    return stored;
}

bool passwordMatches(const QString& password, const PasswordHash& stored) {
    // Without this test an empty stored hash could equal an empty candidate and match.
    if (stored.hash.isEmpty() || stored.salt.isEmpty() || stored.iterations < 1) return false;
    const QByteArray candidate =
        pbkdf2Sha256(password.toUtf8(), stored.salt, stored.iterations, int(stored.hash.size()));
    // Every byte is compared, whatever the first difference, so the time tells nothing.
    unsigned char difference = candidate.size() == stored.hash.size() ? 0 : 1;
    for (qsizetype i = 0; i < std::min(candidate.size(), stored.hash.size()); ++i)
        difference |= uchar(candidate[i] ^ stored.hash[i]);
    return difference == 0;
}

}  // namespace kelmodb
