#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The program's own user guide, shipped as docs/guide.html beside the executable. The link
// strip and the menu item N9 open pages of it; their captions and anchors live here only.

struct GuideLink {
    QString control;  // object name of the label or menu item
    QString caption;  // empty: the control keeps its own caption
    QString anchor;   // section of the guide; empty for its start
};

const QList<GuideLink>& GuideLinks();
// The link of a control; a null pointer when the control has none.
const GuideLink* FindGuideLink(const QString& control);

// docs/guide.html beside the executable (the build puts a copy there, as installing does).
QString UserGuidePath();
QUrl UserGuideUrl(const QString& anchor = {});
