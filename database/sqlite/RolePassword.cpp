#include "database/sqlite/RolePassword.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace kelmodb {

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
    constexpr int kBlock = 32;
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray out;
    out.reserve(length);
    for (quint32 blockIndex = 1; out.size() < length; ++blockIndex) {
        QByteArray counter(4, '\0');
        counter[0] = char((blockIndex >> 24) & 0xff);
        counter[1] = char((blockIndex >> 16) & 0xff);
        counter[2] = char((blockIndex >> 8) & 0xff);
        counter[3] = char(blockIndex & 0xff);
        mac.reset();
        mac.addData(salt);
        mac.addData(counter);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int k = 0; k < kBlock; ++k) t[k] = char(t[k] ^ u[k]);
        }
        out.append(t);
    }
    out.truncate(length);
    return out;
}

PasswordHash hashPassword(const QString& password, int iterations) {
    PasswordHash stored;
    stored.salt.resize(16);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(stored.salt.data()), 4);
    stored.iterations = iterations;
    stored.hash = pbkdf2Sha256(password.toUtf8(), stored.salt, iterations);
    return stored;
}

bool passwordMatches(const QString& password, const PasswordHash& stored) {
    if (stored.hash.isEmpty() || stored.salt.isEmpty() || stored.iterations < 1) return false;
    const QByteArray candidate =
        pbkdf2Sha256(password.toUtf8(), stored.salt, stored.iterations, int(stored.hash.size()));
    unsigned char difference = 0;
    for (qsizetype i = 0; i < candidate.size(); ++i) difference |= uchar(candidate[i] ^ stored.hash[i]);
    return difference == 0;
}

}  // namespace kelmodb
