/*
 * Sizes the pixmap by the application's device pixel ratio, or by 1.0 when no application object
 * exists.
 */
#include "kit/pictures.h"

#include <QGuiApplication>

QPixmap BlankPicture(int size) {
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}
