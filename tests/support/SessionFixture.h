#pragma once

#include "FakeContent.h"
#include "FakeFileSystem.h"
#include "FakePlatform.h"
#include "files/Document.h"
#include "files/DocumentSession.h"
#include "files/LastFolder.h"
#include "files/RecentFiles.h"
#include "settings/SettingsStore.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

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

    // The file at path loaded, then its text edited; what the load reported is forgotten.
    void LoadEdited(const QString& path, const QByteArray& bytes, const QString& edited) {
        disk.PutFile(path, bytes);
        const std::optional<LoadResult> result =
            session.LoadDocument(path, QFileInfo(path).fileName());
        QVERIFY(result && result->What == LoadResult::Loaded);
        text.Text = edited;
        document.SetModified(true);
        titled.clear();
        historyChanged.clear();
        workBegun.clear();
        platform.Progresses.clear();
    }
};
