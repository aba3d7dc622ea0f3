#include "dialogs/Declares.h"

#include "platform/BundledIcon.h"
#include "platform/FileSystemObject.h"
#include "platform/NativePath.h"
#include "platform/Twips.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QList>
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
// drawn instead. QFileIconProvider would look up a name that is not valid UTF-8 as another
// file, so such a file gets the theme's icon for the type found from its own bytes.
class DesktopIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override {
        const QString path = info.filePath();
        if (FileSystemObject::FolderExists(path))
            return HoldsStrayBytes(path) ? QIcon::fromTheme(QStringLiteral("folder"))
                                         : QFileIconProvider::icon(info);
        const QMimeType type = FileSystemObject::MimeTypeOf(path);
        if (!QIcon::hasThemeIcon(type.iconName()) && !QIcon::hasThemeIcon(type.genericIconName()))
            return OwnFileIcon();
        if (!HoldsStrayBytes(path))
            return QFileIconProvider::icon(info);
        return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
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

template <size_t N> void CopyBytes(char (&field)[N], const QByteArray& bytes) {
    const QByteArray narrow = bytes.left(qsizetype(N - 1));
    std::memset(field, 0, N);
    std::memcpy(field, narrow.constData(), size_t(narrow.size()));
}

template <size_t N> void CopyText(char (&field)[N], const QString& text) {
    CopyBytes(field, text.toLocal8Bit());
}

} // namespace

namespace Declares {

quintptr SHGetFileInfoA(const QByteArray& pszPath, quint32 dwFileAttributes, SHFILEINFOA& psfi,
                        quint32 cbFileInfo, quint32 uFlags) {
    Q_UNUSED(dwFileAttributes);
    if (cbFileInfo < sizeof(SHFILEINFOA))
        return 0;
    const QString path = PathFromNative(pszPath);
    if (!FileSystemObject::FileExists(path) && !FileSystemObject::FolderExists(path))
        return 0;
    if (uFlags & SHGFI_DISPLAYNAME)
        CopyBytes(psfi.szDisplayName, NativePath(FileSystemObject::NameOf(path)));
    if (uFlags & SHGFI_TYPENAME)
        CopyText(psfi.szTypeName, FileSystemObject::TypeOf(path));
    if (!(uFlags & SHGFI_SYSICONINDEX))
        return 1;
    const QIcon icon = Provider(replacementProvider).icon(QFileInfo(path));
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
