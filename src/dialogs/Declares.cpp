#include "dialogs/Declares.h"

#include "platform/BundledIcon.h"
#include "platform/FileSystemObject.h"
#include "platform/Twips.h"

#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QMimeDatabase>
#include <QPainter>

#include <cmath>
#include <cstring>

namespace {

QIcon OwnFileIcon() {
    static const QIcon icon = BundledIcon(QStringLiteral("document.svg"));
    return icon;
}

// The desktop's icon for a file's type. Where the icon theme knows the type, QFileIconProvider
// gives its icon; where it does not, Qt would fall back to a small style bitmap, so ours is
// drawn instead.
class DesktopIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override {
        if (info.isDir() || ThemeKnowsType(info))
            return QFileIconProvider::icon(info);
        return OwnFileIcon();
    }

private:
    static bool ThemeKnowsType(const QFileInfo& info) {
        const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
        return QIcon::hasThemeIcon(type.iconName()) || QIcon::hasThemeIcon(type.genericIconName());
    }
};

const QAbstractFileIconProvider& Provider(const QAbstractFileIconProvider* replacement) {
    static const DesktopIconProvider desktop;
    return replacement ? *replacement : desktop;
}

const QAbstractFileIconProvider* replacementProvider = nullptr;

// An image list: the icons handed out so far, each kept once, drawn at one size.
class ImageList {
public:
    explicit ImageList(int sideAt96Dpi) : side(sideAt96Dpi) {}

    qint32 Add(const QIcon& icon) {
        const QString key = icon.name().isEmpty() ? QString::number(icon.cacheKey()) : icon.name();
        const auto known = indexOf.constFind(key);
        if (known != indexOf.cend())
            return *known;
        icons.append(icon);
        return indexOf[key] = qint32(icons.size() - 1);
    }
    const QIcon* At(qint32 index) const {
        return index >= 0 && index < icons.size() ? &icons[index] : nullptr;
    }
    int Side() const { return int(std::lround(side * LogicalDpi() / 96.0)); }

private:
    int side;
    QList<QIcon> icons;
    QHash<QString, qint32> indexOf;
};

ImageList& LargeIcons() {
    static ImageList list(32);
    return list;
}

ImageList& SmallIcons() {
    static ImageList list(16);
    return list;
}

quintptr HandleOf(ImageList& list) {
    return reinterpret_cast<quintptr>(&list);
}

ImageList* ListOf(quintptr handle) {
    for (ImageList* list : {&LargeIcons(), &SmallIcons()})
        if (HandleOf(*list) == handle)
            return list;
    return nullptr;
}

template <size_t N> void CopyText(char (&field)[N], const QString& text) {
    const QByteArray narrow = text.toLocal8Bit().left(qsizetype(N - 1));
    std::memset(field, 0, N);
    std::memcpy(field, narrow.constData(), size_t(narrow.size()));
}

} // namespace

namespace Declares {

quintptr SHGetFileInfoA(const QByteArray& pszPath, quint32 dwFileAttributes, SHFILEINFOA& psfi,
                        quint32 cbFileInfo, quint32 uFlags) {
    Q_UNUSED(dwFileAttributes);
    if (cbFileInfo < sizeof(SHFILEINFOA))
        return 0;
    const QFileInfo info(QFile::decodeName(pszPath));
    if (pszPath.isEmpty() || !info.exists())
        return 0;
    if (uFlags & SHGFI_DISPLAYNAME)
        CopyText(psfi.szDisplayName, info.fileName());
    if (uFlags & SHGFI_TYPENAME)
        CopyText(psfi.szTypeName, FileSystemObject::TypeOf(info));
    if (!(uFlags & SHGFI_SYSICONINDEX))
        return 1;
    const QIcon icon = Provider(replacementProvider).icon(info);
    if (icon.isNull())
        return 0;
    ImageList& list = (uFlags & SHGFI_SMALLICON) ? SmallIcons() : LargeIcons();
    psfi.iIcon = list.Add(icon);
    return HandleOf(list);
}

bool ImageList_Draw(quintptr himl, qint32 i, QPaintDevice& hdcDst, int x, int y, quint32 fStyle) {
    Q_UNUSED(fStyle);
    const ImageList* list = ListOf(himl);
    const QIcon* icon = list ? list->At(i) : nullptr;
    if (!icon)
        return false;
    QPainter painter(&hdcDst);
    const int side = list->Side();
    icon->paint(&painter, QRect(x, y, side, side));
    return true;
}

void SetIconProvider(const QAbstractFileIconProvider* provider) {
    replacementProvider = provider;
}

} // namespace Declares
