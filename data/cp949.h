#pragma once
// Code page 949 (the Korean Windows ANSI code page) through glibc iconv's
// "CP949" table, which is the Microsoft one (힣 is C6 52).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace stagefile {

// The outcome of a strict encode: the bytes, or the characters with no code.
struct Cp949Encoding {
    QByteArray bytes;        // the encoded text; meaningless when !ok()
    QStringList unstorable;  // each character CP949 cannot hold, once, in order of appearance
    bool ok() const { return unstorable.isEmpty(); }
};

// Decodes leniently: every byte that does not start a valid CP949 character
// becomes U+FFFD and decoding goes on with the next byte.
QString decodeCp949(QByteArrayView bytes);

// Encodes strictly: any character CP949 cannot hold makes the encode fail.
Cp949Encoding encodeCp949(const QString& text);

}  // namespace stagefile
