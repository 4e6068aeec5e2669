#pragma once

#include <QPixmap>

// A transparent square picture of `size` logical pixels for drawing on. It holds as many
// pixels as the screen shows per logical pixel, so what is drawn stays sharp on a scaled
// screen; a painter on it works in logical pixels all the same.
QPixmap BlankPicture(int size);
