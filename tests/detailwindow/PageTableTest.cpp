// Every page of the table is made from a host of the test's own, outside any window.
#include "data/Records.h"
#include "pages/IPage.h"
#include "pages/PageTable.h"
#include "TestPageHost.h"
#include <gtest/gtest.h>

TEST(PageTableTest, EveryPageIsBuiltOnAHostOfItsOwnAndTakesItsSkinFromIt)
{
    TestPageHost host;
    host.m_activity.m_bValid = true;
    host.m_activity.m_lstDownload.Add(new CDownLoadFileInfo);
    host.m_activity.m_lstUpload.Add(new CUploadFileInfo);
    host.m_activity.m_lstForm.Add(new CFormFileInfo);
    host.m_activity.m_lstFeedBack.Add(new CFeedBackInfo);

    std::size_t nCount = 0;
    const PageKind* kinds = GetPageKinds(nCount);
    ASSERT_EQ(nCount, 4u);
    int nSkinsBefore = host.m_nSkinsBuilt;
    for (std::size_t i = 0; i < nCount; ++i) {
        ASSERT_NE(kinds[i].pfnCreate, nullptr) << i;
        EXPECT_TRUE(kinds[i].pfnHasRecords(host.m_activity)) << i;
        std::unique_ptr<IPage> page = kinds[i].pfnCreate(host);
        ASSERT_NE(page, nullptr) << i;
        ASSERT_NE(page->GetControl(), nullptr) << i;
        // The tax-patch page builds its skin once DuiLib initialises it; the others at once.
        page->GetControl()->DoInit();
        EXPECT_EQ(host.m_nSkinsBuilt, nSkinsBefore + 1) << i;
        nSkinsBefore = host.m_nSkinsBuilt;
    }
    EXPECT_EQ(host.m_nCompletionChanges, 0) << "building a page reports nothing";
}
