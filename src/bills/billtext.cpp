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
// would otherwise come out as replacement characters, silently. What an invalid decoding
// gave is dropped at once: a large file's wrong guess is not held beside the right one.
bool decodeStrictly(QByteArrayView bytes, TextEncoding encoding, QString& text) {
    QStringDecoder decoder(converterName(encoding), QStringDecoder::Flag::Stateless);
    text = decoder.decode(bytes);
    const bool valid = decoder.isValid() && !decoder.hasError();
    if (!valid) text = QString();
    return valid;
}

// Bytes that are text in the encoding but for a character cut off at the end, as a download
// or copy that stopped early leaves them. Every encoding here writes a character in 4 bytes at most.
bool endsInACutCharacter(QByteArrayView bytes, TextEncoding encoding) {
    for (int cut = 1; cut <= 3 && cut < bytes.size(); ++cut) {
        QString ignored;
        if (decodeStrictly(bytes.chopped(cut), encoding, ignored)) return true;
    }
    return false;
}

// Strict decoding in the encoding, telling a cut-off end from bytes the encoding never allows.
void decodeInto(DecodedText& result, const QByteArray& bytes, TextEncoding encoding) {
    result.encoding = encoding;
    result.valid = decodeStrictly(bytes, encoding, result.text);
    result.cutShort = !result.valid && endsInACutCharacter(bytes, encoding);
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
            // UTF-8 cut short is still UTF-8: the file is incomplete, not in another encoding.
            decodeInto(result, bytes, TextEncoding::Utf8);
            if (result.valid || result.cutShort) return result;
            decodeInto(result, bytes, TextEncoding::Gb18030);
            return result;
        }
    }
    const QByteArray bom = encoding == TextEncoding::Utf8 ? QByteArray("\xEF\xBB\xBF")
                           : encoding == TextEncoding::Utf16LE ? QByteArray("\xFF\xFE")
                           : encoding == TextEncoding::Utf16BE ? QByteArray("\xFE\xFF")
                                                               : QByteArray();
    if (!bom.isEmpty() && body.startsWith(bom)) {
        body = body.mid(bom.size());
        result.hadBom = true;
    }
    decodeInto(result, body, encoding);
    return result;
}

void decodeInBlocks(const QByteArray& bytes, const DecodedText& found, const std::function<bool(QStringView)>& take) {
    constexpr qsizetype kBlock = 1 << 20;
    qsizetype at = 0;
    if (found.hadBom) at = found.encoding == TextEncoding::Utf8 ? 3 : 2;
    QStringDecoder decoder(converterName(found.encoding));
    while (at < bytes.size()) {
        const QByteArrayView block = QByteArrayView(bytes).sliced(at, qMin(kBlock, bytes.size() - at));
        at += block.size();
        const QString text = decoder.decode(block);
        if (!take(text)) return;
    }
}

QByteArray encodeText(const QString& text, TextEncoding encoding) {
    // Without the WriteBom flag no byte order mark is written, even for UTF-16.
    QStringEncoder encoder(converterName(encoding == TextEncoding::Automatic ? TextEncoding::Utf8 : encoding));
    return encoder.encode(text);
}

QString SharedTexts::shared(const QString& text) {
    if (text.isEmpty()) return text;
    const auto found = texts_.constFind(text);
    if (found != texts_.cend()) return *found;
    constexpr qsizetype kMostKept = 1 << 17;
    if (texts_.size() < kMostKept) texts_.insert(text);
    return text;
}
