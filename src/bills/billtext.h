#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringView>
#include <functional>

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

// Decodes bytes that decodeText found valid (its encoding, and whether they began with a BOM)
// a block at a time, handing each block's text on; false from take stops. A large file's text
// is so never held whole.
void decodeInBlocks(const QByteArray& bytes, const DecodedText& found, const std::function<bool(QStringView)>& take);
QByteArray encodeText(const QString& text, TextEncoding encoding);

// One copy of each text a file repeats from row to row (a counterpart, a category, a time),
// shared by the rows that hold it. Past a bound no new text is kept: a file whose texts all
// differ gains nothing from a growing set.
class SharedTexts {
public:
    QString shared(const QString& text);

private:
    QSet<QString> texts_;
};
