#pragma once

#include <QByteArray>
#include <QtGlobal>

class QAbstractFileIconProvider;
class QPaintDevice;

// The shell's file information and its image lists of file icons, over the desktop's icon
// theme (through QFileIconProvider), with an icon of our own for types the theme has none for.
namespace Declares {

// Flags of SHGetFileInfoA.
constexpr quint32 SHGFI_SMALLICON = 0x0001;
constexpr quint32 SHGFI_SHELLICONSIZE = 0x0004;
constexpr quint32 SHGFI_DISPLAYNAME = 0x0200;
constexpr quint32 SHGFI_TYPENAME = 0x0400;
constexpr quint32 SHGFI_EXETYPE = 0x2000;
constexpr quint32 SHGFI_SYSICONINDEX = 0x4000;

// Styles of ImageList_Draw.
constexpr quint32 ILD_NORMAL = 0x0000;
constexpr quint32 ILD_TRANSPARENT = 0x0001;

// What SHGetFileInfoA fills in; the texts are zero-terminated: the display name holds the
// bytes of the file's name, the type name is in the locale's encoding.
struct SHFILEINFOA {
    quint32 hIcon = 0; // never filled: icons are only handed out through the image lists
    qint32 iIcon = 0;
    quint32 dwAttributes = 0;
    char szDisplayName[260] = {};
    char szTypeName[80] = {};
};
static_assert(sizeof(SHFILEINFOA) == 352);

// Looks up the file at pszPath, the bytes of its path as the system names it. With
// SHGFI_SYSICONINDEX it returns the handle of the image list of large icons (small ones with
// SHGFI_SMALLICON) and puts the file's icon index into iIcon; otherwise it returns 1.
// SHGFI_DISPLAYNAME and SHGFI_TYPENAME fill the two texts. Returns 0, leaving iIcon alone, when the
// file does not exist, the record is smaller than cbFileInfo says it must be, or no icon can be
// found. dwFileAttributes and SHGFI_EXETYPE are accepted and have no effect.
quintptr SHGetFileInfoA(const QByteArray& pszPath, quint32 dwFileAttributes, SHFILEINFOA& psfi,
                        quint32 cbFileInfo, quint32 uFlags);

// Draws icon i of the image list himl with its top-left corner at (x, y) of the device, at the
// list's icon size: 32 pixels for large icons, 16 for small ones, at 96 DPI, growing with the
// screen's logical DPI. The lists have no background colour, so what lies under the icon's
// transparent parts shows through with ILD_NORMAL as with ILD_TRANSPARENT. Returns false,
// drawing nothing, for an unknown list or index.
bool ImageList_Draw(quintptr himl, qint32 i, QPaintDevice& hdcDst, int x, int y, quint32 fStyle);

// Where the icons come from: every lookup asks this provider, the desktop's by default, so
// replacing it is a seam on the real lookup through which tests make it fail. The provider is
// not owned and must outlive its use; nullptr returns to the desktop's icons.
void SetIconProvider(const QAbstractFileIconProvider* provider);

} // namespace Declares
