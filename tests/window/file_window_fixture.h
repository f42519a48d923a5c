// Window tests that read pictures from files: the archive-aware file set is
// installed around the window's start, so that plain files and archive
// members both reach the loaders, and the tests write their files with
// WriteBytes into their working directory.
#pragma once
#include "archive_fixture.h"
#include "core/core_state.h"
#include "window_fixture.h"

struct FileWindowTest : WindowTest {
    void SetUp() override
    {
        InitArchives();
        Core.UsePlainFileAccess = 0;
        InstallFileAccessTable(nullptr);
        FillStreamTables();
        WindowTest::SetUp();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        EndArchives();
    }
};
