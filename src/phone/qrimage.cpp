/*
 * Encodes a text with libqrencode and paints the resulting module matrix, square by square, into
 * an RGB image.
 */
#include "phone/qrimage.h"

#include <qrencode.h>

#include <memory>

QImage QrCodeImage(const QString& text, int scale) {
    const QByteArray data = text.toUtf8();
    // Version 0 lets the library pick the smallest symbol that holds the data.
    const std::unique_ptr<QRcode, void (*)(QRcode*)> code(QRcode_encodeString8bit(data.constData(), 0, QR_ECLEVEL_M),
                                                          QRcode_free);
    if (!code) return {};
    constexpr int margin = 4;
    // The margin counts on both sides: 21 modules become 29, so 116 pixels a side at scale 4.
    const int modules = code->width + 2 * margin;
    QImage image(modules * scale, modules * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x) {
            // The lowest bit of each byte says whether the module is dark.
            if (!(code->data[y * code->width + x] & 1)) continue;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx) image.setPixel((x + margin) * scale + dx, (y + margin) * scale + dy, qRgb(0, 0, 0));
        }
    return image;
}
