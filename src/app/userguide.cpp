/*
 * Ties control names to captions and guide sections in one table, and builds the local URL of the
 * guide with the section as its fragment. The table lives until the program ends, so the pointers
 * FindGuideLink returns stay usable.
 */
#include "app/userguide.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

const QList<GuideLink>& GuideLinks() {
    // Built on the first call, and the captions are translated at that moment; a translator
    // installed later does not change them.
    static const QList<GuideLink> links = {
        {QStringLiteral("Label1"),
         QCoreApplication::translate("UserGuide", "使用指南：记收入、记支出"),
         QStringLiteral("records")},
        {QStringLiteral("Label2"),
         QCoreApplication::translate("UserGuide", "使用指南：看统计、查余额"),
         QStringLiteral("statistics")},
        {QStringLiteral("Label3"),
         QCoreApplication::translate("UserGuide", "使用指南：备份与恢复数据"),
         QStringLiteral("maintenance")},
        {QStringLiteral("Label4"),
         QCoreApplication::translate(
             "UserGuide",
             "Kestrava 用户指南目录：快速上手、菜单与工具栏、收支项目设置、窗口位置文件"),
         QStringLiteral("contents")},
        {QStringLiteral("N9"), QString(), QString()},
    };
    return links;
}

const GuideLink* FindGuideLink(const QString& control) {
    for (const GuideLink& link : GuideLinks())
        if (link.control == control) return &link;
    return nullptr;
}

QString UserGuidePath() {
    // Beside the program in its own folder; installed system-wide, under share/ of its prefix.
    const QDir folder(QCoreApplication::applicationDirPath());
    const QString beside = folder.filePath(QStringLiteral("docs/guide.html"));
    const QString shared = folder.filePath(QStringLiteral("../share/kestrava/docs/guide.html"));
    // The copy beside the program wins. Its path is also returned when neither file exists, so a
    // result does not prove there is a file.
    return QFileInfo::exists(beside) || !QFileInfo::exists(shared) ? beside : QDir::cleanPath(shared);
}

QUrl UserGuideUrl(const QString& anchor) {
    QUrl url = QUrl::fromLocalFile(UserGuidePath());
    if (!anchor.isEmpty()) url.setFragment(anchor);
    return url;
}
