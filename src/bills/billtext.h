#pragma once

#include <QByteArray>
#include <QString>

// The encodings bills arrive in. Detection reads a BOM first, then tries strict UTF-8, then
// GB18030 (a superset of the GBK the wallets write); the user can name one instead.
enum class TextEncoding { Automatic, Utf8, Gb18030, Utf16LE, Utf16BE };

QString textEncodingName(TextEncoding encoding);

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
    bool hadBom = false;
    bool valid = true;  // false: the named encoding met bytes it does not allow
    bool cutShort = false;  // not valid only since the text ends in the middle of a character
};

DecodedText decodeText(const QByteArray& bytes, TextEncoding encoding = TextEncoding::Automatic);
QByteArray encodeText(const QString& text, TextEncoding encoding);
