/*
 * Converts between a bill's raw bytes and text. Decoding settles on one encoding, by byte order
 * mark, by trial or by the caller's choice, then decodes strictly and reports bad input through
 * the valid flag. Encoding uses the same converter names in the other direction. Nothing is kept
 * between calls.
 */
#include "bills/billtext.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

const char* converterName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Gb18030: return "GB18030";
    case TextEncoding::Utf16LE: return "UTF-16LE";
    case TextEncoding::Utf16BE: return "UTF-16BE";
    default: return "UTF-8";
    }
}

// Decoding stops being trusted at the first invalid sequence: a GBK file read as UTF-8
// would otherwise come out as replacement characters, silently.
bool decodeStrictly(const QByteArray& bytes, TextEncoding encoding, QString& text) {
    // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
    // being held for a next call.
    QStringDecoder decoder(converterName(encoding), QStringDecoder::Flag::Stateless);
    // decode() returns a lazy proxy and the assignment runs the conversion, so hasError() means
    // something only after this line.
    text = decoder.decode(bytes);
    return decoder.isValid() && !decoder.hasError();
}

}  // namespace

QString textEncodingName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Automatic: return QCoreApplication::translate("BillText", "自动");
    case TextEncoding::Utf8: return QStringLiteral("UTF-8");
    case TextEncoding::Gb18030: return QStringLiteral("GB18030");
    case TextEncoding::Utf16LE: return QStringLiteral("UTF-16LE");
    case TextEncoding::Utf16BE: return QStringLiteral("UTF-16BE");
    }
    return {};
}

DecodedText decodeText(const QByteArray& bytes, TextEncoding encoding) {
    DecodedText result;
    QByteArray body = bytes;
    if (encoding == TextEncoding::Automatic) {
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            encoding = TextEncoding::Utf8;
        } else if (bytes.startsWith("\xFF\xFE")) {
            encoding = TextEncoding::Utf16LE;
        } else if (bytes.startsWith("\xFE\xFF")) {
            encoding = TextEncoding::Utf16BE;
        } else {
            // UTF-8 goes first because Chinese text in GBK rarely forms valid UTF-8, while GB18030
            // accepts many UTF-8 byte pairs and would yield wrong characters without an error.
            // Plain ASCII passes here and is reported as UTF-8.
            result.encoding = TextEncoding::Utf8;
            if (decodeStrictly(bytes, TextEncoding::Utf8, result.text)) return result;
            result.encoding = TextEncoding::Gb18030;
            result.valid = decodeStrictly(bytes, TextEncoding::Gb18030, result.text);
            return result;
        }
    }
    const QByteArray bom = encoding == TextEncoding::Utf8 ? QByteArray("\xEF\xBB\xBF")
                           : encoding == TextEncoding::Utf16LE ? QByteArray("\xFF\xFE")
                           : encoding == TextEncoding::Utf16BE ? QByteArray("\xFE\xFF")
                                                               : QByteArray();
    // The emptiness test matters for GB18030: every array starts with an empty one, so hadBom
    // would be set wrongly.
    if (!bom.isEmpty() && body.startsWith(bom)) {
        body = body.mid(bom.size());
        result.hadBom = true;
    }
    result.encoding = encoding;
    result.valid = decodeStrictly(body, encoding, result.text);
    return result;
}

QByteArray encodeText(const QString& text, TextEncoding encoding) {
    // Without the WriteBom flag no byte order mark is written, even for UTF-16.
    QStringEncoder encoder(converterName(encoding == TextEncoding::Automatic ? TextEncoding::Utf8 : encoding));
    return encoder.encode(text);
}
