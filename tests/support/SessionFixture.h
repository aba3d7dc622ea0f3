#pragma once

#include "FakeContent.h"
#include "FakeFileSystem.h"
#include "FakePlatform.h"
#include "files/Document.h"
#include "files/DocumentSession.h"
#include "files/LastFolder.h"
#include "files/RecentFiles.h"
#include "settings/SettingsStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>

// A document session without a window: its document over a fake text and file system, the
// recent files in a settings file of its own, and spies on what the session reports.
struct SessionFixture {
    QTemporaryDir settingsFolder;
    SettingsStore store{settingsFolder.path() + QStringLiteral("/Tyloran.conf")};
    FakePlatform platform;
    FakeContent text;
    FakeFileSystem disk;
    Document document{text, disk};
    CommonDialog dialog{platform};
    RecentFiles recentFiles{store};
    LastFolder lastFolder{store};
    DocumentSession session{document, platform, dialog, recentFiles, lastFolder};
    QSignalSpy titled{&session, &DocumentSession::Titled};
    QSignalSpy historyChanged{&session, &DocumentSession::FileHistoryChanged};
    QSignalSpy workBegun{&session, &DocumentSession::WorkBegins};
};
