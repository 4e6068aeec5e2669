#pragma once

#include <QImage>
#include <QString>

// The QR code of text (UTF-8, error correction M), black on white with the four modules of
// quiet margin that readers need, each module `scale` pixels wide. A null image when the
// text does not fit a QR code.
QImage QrCodeImage(const QString& text, int scale);
