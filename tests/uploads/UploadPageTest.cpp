// The upload page end to end: required and free rows in their states, picks through the
// system's file dialog and drops from the shell with their checks, single and batch uploads
// against the reference channel service, re-uploads, and viewing an uploaded file.
#include "UploadPageFixture.h"
#include "OpenRecording.h"
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace UploadTest;
using Texts = std::vector<std::wstring>;
using Names = std::vector<std::wstring>;

namespace {

// Every helper that takes a list wants one of these two control names. The label columns differ
// between them: a required row has name, types, state, message and path at 0 to 4, while a free
// row has only state, message and path at 0 to 2. So the path is labels[4] in one list and
// labels[2] in the other.
const wchar_t kMust[] = L"MustUpload";
const wchar_t kReady[] = L"ReadyUpload";

// JSON pieces of an activity in the store's format.
std::string Upload(int id, int requirement, const std::string& name, const std::string& types, int state,
                   const std::string& extra = "")
{
    // The texts go into the JSON unescaped, so a backslash in them must already be doubled for
    // JSON. State 0 shows as not uploaded, 1 as uploaded and 2 as wrong data. What is passed as
    // extra must begin with its own comma, because it follows the state directly.
    return "{\"id\": " + std::to_string(id) + ", \"requirementId\": " + std::to_string(requirement) +
           ", \"displayName\": \"" + name + "\", \"fileTypes\": \"" + types + "\", \"state\": " +
           std::to_string(state) + extra + "}";
}

// The params go in as raw JSON: normally an object, but a quoted string works too, and the tests
// for unreadable documents use that. As used below, types 0 and 1 make required rows, 3 the free
// list, 100 allows uploading again and 101 turns on the batch button.
std::string Requirement(int id, int type, const std::string& params)
{
    return "{\"id\": " + std::to_string(id) + ", \"type\": " + std::to_string(type) + ", \"params\": " + params + "}";
}

std::string Join(const std::vector<std::string>& parts)
{
    std::string text;
    // The separator goes in front of a part and only once there is text before it. An empty list
    // therefore gives an empty text, and Activity writes it as a valid empty array.
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

std::string Activity(const std::vector<std::string>& uploads, const std::vector<std::string>& requirements,
                     bool valid = true)
{
    // The task id is the same in all activities, which is why the tests look for 7100 in
    // state.json whatever number the activity was written under. The std::string around the flag
    // is needed: two plain character pointers cannot be added.
    return "{\"title\": \"上传资料\", \"startDate\": \"2020-01-01\", \"endDate\": \"\", \"content\": \"请上传。\", "
           "\"taskId\": 7100, \"contextId\": 510, \"contextText\": \"某公司\", \"contextCode\": 3110, \"valid\": " +
           std::string(valid ? "true" : "false") + ", \"uploads\": [" + Join(uploads) + "], \"requirements\": [" +
           Join(requirements) + "]}";
}

// The record's file in a folder of the store, as the store names it.
std::string InStore(const std::string& folder, const std::string& name)
{
    return ", \"localFolder\": \"%STORE%\\\\" + folder + "\", \"fileName\": \"" + name + "\"";
}

bool EndsWith(const std::wstring& text, const std::wstring& end)
{
    // The length has to be compared first. For a text shorter than the ending, the unsigned
    // subtraction would wrap to a huge position and compare would throw.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The tests share one order of work: put files and the activity into the store, call Open with the
// activity's number, then act on rows and read them back. What a test wants the page to find on
// opening must be written before Open.
class UploadPageTest : public UploadPageFixture {
protected:
    // A file inside the store's local folder, where activities name their uploaded files.
    std::wstring StoreFile(const std::wstring& folder, const std::wstring& name, __int64 size = 32)
    {
        // The folder may not exist yet, since each test starts by naming its own. Creating one
        // that is already there is no error, so several files can go into the same folder.
        std::filesystem::create_directories(std::filesystem::path(StorePath(folder)));
        const std::wstring path = StorePath(folder + L"\\" + name);
        // From 4096 bytes up the file is made sparse, so that large sizes cost neither time nor
        // disk space; smaller ones are really filled with the letter s. A failure here marks the
        // test as failed but still returns the path.
        if (size >= 4096) EXPECT_TRUE(TestUtil::CreateSparseFile(path, size));
        else WriteText(path, std::string(static_cast<size_t>(size), 's'));
        return path;
    }
    RowView RowAt(LPCTSTR list, int row)
    {
        // The rows are read afresh on each call, so a RowView kept from before a click still shows
        // the old state and must be fetched again. An index past the end gives an empty RowView
        // instead of reading outside the vector.
        std::vector<RowView> rows = Rows(list);
        return row < static_cast<int>(rows.size()) ? rows[row] : RowView{};
    }
    // Scrolls the required list to the row first: a long list shows only some of its rows.
    Texts DropOnRow(int row, const std::vector<std::wstring>& paths)
    {
        auto* list = static_cast<DuiLib::CListUI*>(Control(kMust));
        // The offset assumes that all rows have the height of this one: row 10 is reached by
        // scrolling ten heights down. The pending messages must run before the drop, so that the
        // row has its new place when the drop is aimed at it.
        list->SetScrollPos(SIZE{0, row * Row(kMust, row)->GetFixedHeight()});
        TestDriver::PumpPending();
        const Texts seen = Drop(Row(kMust, row), paths);
        // Back to the top, so that the next call and any click on the first rows start from the
        // same position.
        list->SetScrollPos(SIZE{0, 0});
        TestDriver::PumpPending();
        return seen;
    }
    // The service's copy of an uploaded file, s1.qbxup, and the store's folder that fetched
    // copies go into.
    void StoreUploadedCopy()
    {
        // Only the parent folder is made. The records name a folder 取回 below it, which does not
        // exist until a fetch creates it, and one test relies on its absence to show that no fetch
        // took place.
        std::filesystem::create_directories(std::filesystem::path(StorePath(L"local")));
        WriteText(StorePath(L"files\\s1.qbxup"), "uploaded earlier");
    }
    // Both checks search the file's raw UTF-8 bytes for the text. Pass a single folder or file
    // name rather than a whole path, because JSON doubles the backslashes and a path would not be
    // found as written.
    bool StateNames(const std::wstring& text) { return TempFolder::ReadFile(StorePath(L"state.json")).find(TestUtil::Utf8(text.c_str())) != std::string::npos; }
    bool HistoryNames(const std::wstring& name) { return TempFolder::ReadFile(StorePath(L"history.json")).find(TestUtil::Utf8(name.c_str())) != std::string::npos; }
};

TEST_F(UploadPageTest, RequiredRowsShowTheirStateAndTheButtonsItAllows)
{
    StoreFile(L"local\\up", L"审计报告.pdf");
    // The records are deliberately out of display order. Record 4 asks for requirement 99, which
    // is not in the list, so it drops out; record 2 is uploaded and moves to the end. The rows are
    // then records 1, 3, 5 and 2.
    WriteActivity(1100, Activity(
        {Upload(1, 11, "营业执照", "pdf,jpg", 0), Upload(2, 12, "审计报告", "pdf", 1, InStore("local\\\\up", "审计报告.pdf")),
         Upload(3, 13, "关联交易报告", "pdf", 2, ", \"uploadInfo\": \"文件无法识别\""), Upload(4, 99, "无要求", "pdf", 0),
         Upload(5, 14, "情况说明", "", 0)},
        {Requirement(11, 0, "{}"), Requirement(12, 1, "{}"), Requirement(13, 0, "{}"), Requirement(14, 0, "{}")}));
    ASSERT_NE(Open(1100), nullptr);

    const std::wstring uploaded = StorePath(L"local\\up\\审计报告.pdf");
    const std::vector<RowView> rows = Rows(kMust);
    ASSERT_EQ(rows.size(), 4u) << "a record without its requirement gets no row";
    // Files still to be uploaded stand above the uploaded one; a wrong record stands once.
    EXPECT_EQ(rows[0].labels, (Texts{L"营业执照", L"pdf,jpg", L"未上传", L"", L""}));
    EXPECT_EQ(rows[1].labels, (Texts{L"关联交易报告", L"pdf", L"数据提供错误", L"文件无法识别", L""}));
    EXPECT_EQ(rows[2].labels, (Texts{L"情况说明", L"", L"未上传", L"", L""}));
    EXPECT_EQ(rows[3].labels, (Texts{L"审计报告", L"pdf", L"已上传", L"", uploaded}));
    // A record with wrong data offers the same button as one not uploaded, so the user can put it
    // right by picking another file.
    for (int i : {0, 1, 2}) EXPECT_EQ(rows[i].buttons, Names{L"selectfile"}) << i;
    EXPECT_EQ(rows[3].buttons, Names{L"shellopen"});
    EXPECT_FALSE(Control(L"StartUpdate")->IsVisible()) << "each row uploads its own file";
    EXPECT_FALSE(Control(L"ReadyArea")->IsVisible()) << "no free-upload requirement";

    // The uploaded file was reported to the service, and the activity as partly done.
    const std::string state = TempFolder::ReadFile(StorePath(L"state.json"));
    // Record 2 is the only uploaded one, so it is the one reported. For the task, 2 means partly
    // done, as three required rows are still open; a finished activity is recorded with 1, as the
    // next test shows.
    EXPECT_NE(state.find("\"r2\""), std::string::npos) << state;
    EXPECT_NE(state.find("\"1:2\""), std::string::npos) << state;
    EXPECT_NE(state.find("\"7100\" : 2"), std::string::npos) << state;

    // Without accepted types there is nothing to pick from.
    EXPECT_EQ(Click(Button(kMust, 2, L"selectfile")), Texts{L"缺少文件类型"});
    // The message comes instead of the file dialog, not after it, so no dialog may be left open at
    // this point.
    EXPECT_EQ(TestDriver::FindFileDialog(), nullptr);
}

TEST_F(UploadPageTest, PickedFileIsCheckedInTheDialogThenUploadedByItsRow)
{
    WriteActivity(1101, Activity({Upload(1, 11, "invoice", "pdf,jpg", 0)}, {Requirement(11, 0, "{}")}));
    // The display name must be followed by a dot. For "invoice", the file invoice2.pdf is refused
    // although it begins the same way, while invoice.final.pdf is accepted.
    const std::wstring otherName = UserFile(L"invoice2.pdf");
    // The limit for one file is 10 * 1024 * 1024 = 10485760 bytes and is itself refused. The file
    // below is one byte smaller and is the largest that passes.
    const std::wstring tooLarge = UserFile(L"invoice.pdf", 10485760);
    const std::wstring fits = UserFile(L"invoice.final.pdf", 10485759);
    ASSERT_NE(Open(1101), nullptr);

    // Cancelled, also after typing a folder (the dialog goes into it): nothing changes.
    for (const Texts& typed : {Texts{}, Texts{m_strLocal}}) {
        EXPECT_TRUE(ClickAndChoose(Button(kMust, 0, L"selectfile"), typed).empty());
        EXPECT_EQ(RowAt(kMust, 0).buttons, Names{L"selectfile"});
        EXPECT_EQ(RowAt(kMust, 0).labels[4], L"");
    }

    // Each refused pick keeps the dialog open with its message; the third is taken.
    EXPECT_EQ(ClickAndChoose(Button(kMust, 0, L"selectfile"), {otherName, tooLarge, fits}),
              (Texts{L"文件类型或名称不符合", L"上传文件过大，请精简后再上传"}));
    RowView row = RowAt(kMust, 0);
    // A pick alone sends nothing: the state stays as it was, the path appears, and the row gains
    // its upload button beside the one for picking another file.
    EXPECT_EQ(row.labels[2], L"未上传");
    EXPECT_EQ(row.labels[4], fits);
    EXPECT_EQ(row.buttons, (Names{L"selectfile", L"singleupload"}));
    EXPECT_TRUE(StoredFiles().empty());

    EXPECT_TRUE(Click(Button(kMust, 0, L"singleupload")).empty());
    row = RowAt(kMust, 0);
    EXPECT_EQ(row.labels[2], L"已上传");
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the words. What follows them is left open.
    EXPECT_EQ(row.labels[3].rfind(L"已上传 ", 0), 0u) << TestUtil::Utf8(row.labels[3].c_str());
    EXPECT_EQ(row.buttons, Names{L"shellopen"});
    const std::vector<std::wstring> stored = StoredFiles();
    ASSERT_EQ(stored.size(), 1u);
    // The service puts a prefix of its own and a hyphen before the user's file name, so only the
    // end of the stored name can be compared.
    EXPECT_TRUE(EndsWith(stored[0], L"-invoice.final.pdf"));
    EXPECT_TRUE(TestUtil::HasSparseFileEnd(StorePath(L"files\\" + stored[0]), 10485759));
    EXPECT_TRUE(HistoryNames(L"invoice.final.pdf"));
    // The activity's completion: its only required file is uploaded.
    EXPECT_NE(TempFolder::ReadFile(StorePath(L"state.json")).find("\"7100\" : 1"), std::string::npos);
}

TEST_F(UploadPageTest, BatchGoesUpToExactlyOneHundredMebibytes)
{
    // Ten files of 10,485,759 bytes dropped on their rows; the eleventh file makes the total.
    std::vector<std::string> uploads{Upload(100, 20, "补充说明", "txt", 0)};
    // The requirement of type 101 is what moves the upload from the rows to the common button. It
    // has no record of its own and gets no row.
    std::vector<std::string> requirements{Requirement(20, 0, "{}"), Requirement(90, 101, "{\"fileType\": \"0\"}")};
    std::vector<std::wstring> reports;
    for (int i = 1; i <= 10; ++i) {
        const std::string name = "报表" + std::to_string(i);
        // Each file is one byte under the limit for a single file, so none can be refused by
        // itself. Together the ten have 104857590 bytes, which leaves exactly 10 for the eleventh.
        reports.push_back(UserFile(TestUtil::Wide(name) + L".pdf", 10485759));
        uploads.push_back(Upload(100 + i, 20 + i, name, "pdf", 0));
        requirements.push_back(Requirement(20 + i, 0, "{}"));
    }
    WriteActivity(1102, Activity(uploads, requirements));
    const std::wstring oneMore = UserFile(L"补充说明.txt", 11);
    // The row accepts a file only under its display name, so the second version needs the same
    // file name and therefore a folder of its own. With 11 bytes the batch has 104857601 and is
    // refused; with 10 it has 104857600 and goes.
    const std::wstring exact = m_strLocal + L"\\恰好\\补充说明.txt";
    std::filesystem::create_directories(std::filesystem::path(m_strLocal + L"\\恰好"));
    WriteText(exact, std::string(10, 'x'));
    ASSERT_EQ(10LL * 10485759 + 10, 104857600LL);
    ASSERT_NE(Open(1102), nullptr);
    DuiLib::CControlUI* start = Control(L"StartUpdate");
    ASSERT_TRUE(start->IsVisible() && start->IsEnabled());
    EXPECT_EQ(RowAt(kMust, 0).buttons, Names{L"selectfile"}) << "the batch uploads, not the row";
    // Row 0 is the text file, which is still missing, so report i - 1 belongs to row i. The rows
    // keep the order of the records because all are in the same state.
    for (int i = 1; i <= 10; ++i) ASSERT_TRUE(DropOnRow(i, {reports[i - 1]}).empty()) << i;

    // The page asks for complete rows before it looks at the total size: with one row empty the
    // message is about the missing file.
    EXPECT_EQ(Click(start), Texts{L"尚有文件未添加，请添加完成后再上传"});
    EXPECT_TRUE(ClickAndChoose(Button(kMust, 0, L"selectfile"), {oneMore}).empty());
    EXPECT_EQ(RowAt(kMust, 0).buttons, Names{L"selectfile"});
    EXPECT_EQ(Click(start), Texts{L"上传文件过大，请精简后再上传"});
    EXPECT_TRUE(StoredFiles().empty());
    EXPECT_FALSE(Exists(StorePath(L"history.json")));

    // Picking again replaces the file that made the batch too large; the other ten rows keep
    // theirs and need not be filled again.
    EXPECT_TRUE(ClickAndChoose(Button(kMust, 0, L"selectfile"), {exact}).empty());
    EXPECT_TRUE(Click(start).empty());
    EXPECT_EQ(StoredFiles().size(), 11u);
    for (const RowView& row : Rows(kMust)) EXPECT_EQ(row.labels[2], L"已上传");
    EXPECT_FALSE(start->IsVisible()) << "no re-upload: the button goes";
    EXPECT_FALSE(start->IsEnabled());
}

TEST_F(UploadPageTest, FileGoneOrLockedBeforeTheUploadFailsItWithoutSendingAnything)
{
    // Both ways of uploading meet both ways of losing the file after it was picked and checked.
    // The page must notice this at the upload, since the check at the pick has already passed.
    const struct {
        const char* what;
        bool batch;
        bool locked;
    } cases[] = {
        {"batch, file gone", true, false},
        {"batch, file locked", true, true},
        {"row, file gone", false, false},
        {"row, file locked", false, true},
    };
    // Each case opens an activity number of its own. The store is not cleared in between, which is
    // fine here because no case may leave a stored file or a history behind.
    int number = 1110;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> requirements{Requirement(11, 0, "{}")};
        if (c.batch) requirements.push_back(Requirement(90, 101, "{\"fileType\": \"01\"}"));
        WriteActivity(number, Activity({Upload(1, 11, "凭证", "pdf", 0)}, requirements));
        const std::wstring path = UserFile(L"凭证.pdf", 2000);
        ASSERT_NE(Open(number++), nullptr);
        ASSERT_TRUE(ClickAndChoose(Button(kMust, 0, L"selectfile"), {path}).empty());
        Handles::unique_file lock;
        if (c.locked) {
            // A share mode of 0 keeps everyone else from opening the file while this handle lives,
            // so the upload finds the file in its place but cannot read it.
            lock.Reset(::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(lock);
        } else {
            ASSERT_TRUE(::DeleteFileW(path.c_str()));
        }
        DuiLib::CControlUI* action = c.batch ? Control(L"StartUpdate") : Button(kMust, 0, L"singleupload");
        EXPECT_EQ(Click(action), Texts{L"上传失败，请重试"});
        EXPECT_EQ(RowAt(kMust, 0).labels[2], L"未上传");
        EXPECT_TRUE(StoredFiles().empty());
        EXPECT_FALSE(Exists(StorePath(L"history.json")));
        // The lock has to go first. It also prevents deletion, and the next case creates its file
        // under the same path.
        lock.Reset();
        CloseAll();
        ::DeleteFileW(path.c_str());
    }
}

TEST_F(UploadPageTest, ReuploadPutsOneFreshRowPerRequirementAboveTheGreyedOldOnes)
{
    StoreFile(L"local\\up", L"资产负债表.pdf");
    StoreFile(L"local\\up", L"资产负债表.xlsx");
    StoreFile(L"local\\up", L"利润表.pdf");
    // Requirement 71 has two uploaded records and 72 has one. That makes three old rows but only
    // two requirements, so uploading again adds two fresh rows: 2 + 3 = 5.
    WriteActivity(1103, Activity(
        {Upload(1, 71, "资产负债表", "pdf,xlsx", 1, InStore("local\\\\up", "资产负债表.pdf")),
         Upload(2, 71, "资产负债表", "pdf,xlsx", 1, InStore("local\\\\up", "资产负债表.xlsx")),
         Upload(3, 72, "利润表", "pdf", 1, InStore("local\\\\up", "利润表.pdf"))},
        {Requirement(71, 0, "{}"), Requirement(72, 1, "{}"), Requirement(73, 100, "{\"fileType\": \"01\"}"),
         Requirement(74, 101, "{\"fileType\": \"0\"}")}));
    ASSERT_NE(Open(1103), nullptr);
    DuiLib::CControlUI* start = Control(L"StartUpdate");
    EXPECT_TRUE(start->IsVisible());
    EXPECT_FALSE(start->IsEnabled()) << "everything is uploaded";
    ASSERT_TRUE(Control(L"reupall")->IsVisible());
    DuiLib::CControlUI* reselect = Control(L"Reselect");
    ASSERT_NE(reselect, nullptr);

    // Answering no must leave everything alone; the same button then still works for the yes that
    // follows.
    EXPECT_EQ(Click(reselect, SMB_NO), Texts{L"确定要重复上传文件吗 ？"});
    EXPECT_EQ(Rows(kMust).size(), 3u);
    EXPECT_EQ(Click(reselect, SMB_YES), Texts{L"确定要重复上传文件吗 ？"});
    const std::vector<RowView> rows = Rows(kMust);
    ASSERT_EQ(rows.size(), 5u);
    // The fresh rows stand with requirement 72 above 71, the reverse of the order in the activity.
    // The three greyed rows below keep only the button for viewing.
    EXPECT_EQ(rows[0].labels, (Texts{L"利润表", L"pdf", L"未上传", L"", L""}));
    EXPECT_EQ(rows[1].labels[0], L"资产负债表");
    for (int i : {0, 1}) {
        EXPECT_TRUE(rows[i].enabled);
        EXPECT_EQ(rows[i].buttons, Names{L"selectfile"});
    }
    for (int i : {2, 3, 4}) {
        EXPECT_FALSE(rows[i].enabled) << i;
        EXPECT_EQ(rows[i].buttons, Names{L"shellopen"});
    }
    // The two buttons change places: with fresh rows to fill, the batch can start, and asking for
    // another round is blocked until this one has been uploaded.
    EXPECT_TRUE(start->IsEnabled());
    EXPECT_FALSE(reselect->IsEnabled());

    // Only the fresh rows go with the next batch, and the notice comes back.
    EXPECT_TRUE(Drop(Row(kMust, 0), {UserFile(L"利润表.pdf")}).empty());
    EXPECT_TRUE(Drop(Row(kMust, 1), {UserFile(L"资产负债表.xlsx")}).empty());
    EXPECT_TRUE(Click(start).empty());
    // Five rows are listed but two files arrive, so the greyed rows are neither sent again nor
    // counted as missing.
    EXPECT_EQ(StoredFiles().size(), 2u);
    EXPECT_EQ(RowAt(kMust, 0).labels[2], L"已上传");
    EXPECT_FALSE(start->IsEnabled());
    // The button is looked up by name once more instead of through the earlier pointer, so the
    // check also holds if the notice was built anew.
    ASSERT_NE(Control(L"Reselect"), nullptr);
    EXPECT_TRUE(Control(L"Reselect")->IsEnabled());
}

TEST_F(UploadPageTest, OnlyFreeFilesRecordedLeaveTheBatchWithNothingToSend)
{
    StoreFile(L"local\\up", L"附件.pdf");
    // The only record belongs to the free requirement, so the required list is empty from the
    // start while types 100 and 101 still bring the batch button and the offer to upload again.
    WriteActivity(1108, Activity({Upload(1, 41, "", "pdf", 1, InStore("local\\\\up", "附件.pdf"))},
                                 {Requirement(41, 3, "{\"fileCount\": \"2\", \"ext\": \"pdf\"}"),
                                  Requirement(73, 100, "{\"fileType\": \"01\"}"), Requirement(74, 101, "{\"fileType\": \"0\"}")}));
    ASSERT_NE(Open(1108), nullptr);
    EXPECT_FALSE(Control(kMust)->IsVisible());
    DuiLib::CControlUI* start = Control(L"StartUpdate");
    EXPECT_TRUE(start->IsVisible());
    EXPECT_FALSE(start->IsEnabled()) << "an empty required list counts as all uploaded";
    ASSERT_NE(Control(L"Reselect"), nullptr);
    EXPECT_EQ(Click(Control(L"Reselect"), SMB_YES), Texts{L"确定要重复上传文件吗 ？"});
    EXPECT_TRUE(Rows(kMust).empty()) << "free files get no required row";
    ASSERT_TRUE(start->IsEnabled());
    // Used to hand the progress window an empty batch, which then reported forms instead.
    EXPECT_TRUE(Click(start).empty());
    EXPECT_FALSE(Exists(StorePath(L"history.json")));
}

TEST_F(UploadPageTest, FreeListOffersOneEmptySlotUntilTheLimitAndRefusesTheSamePathTwice)
{
    // With a limit of 3 and no records the list begins with one empty row, whose only button adds
    // a file. Each file taken fills that row and opens the next until three are reached.
    WriteActivity(1104, Activity({}, {Requirement(41, 3, "{\"fileCount\": \"3\", \"desc\": \"研发资料\", \"ext\": \"pdf,txt\"}")}));
    const std::wstring a = UserFile(L"a.pdf"), b = UserFile(L"b.txt"), c = UserFile(L"c.pdf");
    ASSERT_NE(Open(1104), nullptr);
    EXPECT_TRUE(Control(L"ReadyArea")->IsVisible());
    EXPECT_EQ(TextOf(L"maxNum"), L"最多可上传 3 个文件，支持的类型：pdf,txt");
    EXPECT_EQ(TextOf(L"desc"), L"说明：研发资料");
    EXPECT_FALSE(Control(L"StartUpdate")->IsVisible());
    ASSERT_EQ(Rows(kReady).size(), 1u);
    EXPECT_EQ(RowAt(kReady, 0).buttons, Names{L"append"});

    // A typed name of no file is refused as a dropped one is (it used to make a row that
    // could be neither uploaded nor removed).
    EXPECT_EQ(ClickAndChoose(Button(kReady, 0, L"append"), {m_strLocal + L"\\无此文件.pdf"}),
              Texts{L"文件类型或名称不符合"});
    EXPECT_EQ(RowAt(kReady, 0).labels[2], L"");
    EXPECT_EQ(RowAt(kReady, 0).buttons, Names{L"append"});

    EXPECT_TRUE(ClickAndChoose(Button(kReady, 0, L"append"), {a}).empty());
    EXPECT_EQ(RowAt(kReady, 0).labels, (Texts{L"未上传", L"", a}));
    EXPECT_EQ(RowAt(kReady, 0).buttons, (Names{L"singleupload", L"remove"}));
    EXPECT_EQ(Rows(kReady).size(), 2u);
    EXPECT_EQ(ClickAndChoose(Button(kReady, 1, L"append"), {a}), Texts{L"文件已添加，不能重复添加"});
    EXPECT_EQ(RowAt(kReady, 1).buttons, Names{L"append"});
    // The same file named another way is the same file.
    for (const std::wstring& same : {m_strLocal + L"\\A.PDF", m_strLocal + L"\\.\\a.pdf"}) {
        EXPECT_EQ(Drop(Control(kReady), {same}), Texts{L"文件已添加，不能重复添加"}) << TestUtil::Utf8(same.c_str());
        EXPECT_EQ(RowAt(kReady, 1).buttons, Names{L"append"});
    }
    EXPECT_TRUE(ClickAndChoose(Button(kReady, 1, L"append"), {b}).empty());
    EXPECT_TRUE(ClickAndChoose(Button(kReady, 2, L"append"), {c}).empty());
    ASSERT_EQ(Rows(kReady).size(), 3u) << "no slot beyond the limit";

    // Removing a file while every row is filled brings a slot back; with a slot there, not.
    EXPECT_TRUE(Click(Button(kReady, 1, L"remove")).empty());
    // The list held a, b and c without a slot. Removing b leaves a, c and a new slot, which is
    // three rows again. Removing a next leaves c and that same slot, so two rows and not three.
    std::vector<RowView> rows = Rows(kReady);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].labels[2], a);
    EXPECT_EQ(rows[1].labels[2], c);
    EXPECT_EQ(rows[2].buttons, Names{L"append"});
    EXPECT_TRUE(Click(Button(kReady, 0, L"remove")).empty());
    rows = Rows(kReady);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].labels[2], c);

    // An uploaded free file can be viewed, no longer removed; the activity's completion
    // does not count it.
    EXPECT_TRUE(Click(Button(kReady, 0, L"singleupload")).empty());
    EXPECT_EQ(RowAt(kReady, 0).labels[0], L"已上传");
    EXPECT_EQ(RowAt(kReady, 0).buttons, Names{L"shellopen"});
    ASSERT_EQ(StoredFiles().size(), 1u);
    EXPECT_TRUE(EndsWith(StoredFiles()[0], L"-c.pdf"));
    // A free file is reported to the service too, under uploadPaths.
    EXPECT_NE(TempFolder::ReadFile(StorePath(L"state.json")).find("uploadPaths"), std::string::npos);
}

TEST_F(UploadPageTest, FileCountOfTheFreeRequirementIsReadAsANumberWithAtolRules)
{
    // The number is read up to the first character that does not fit, so "3abc" gives 3, and a
    // missing count gives 0. Negative values become 0, and values too large stop at 2147483647,
    // the largest 32-bit long. A count of 0 still shows the area, but without a slot.
    const struct {
        const char* params;
        const wchar_t* maxNum;   // null: the free area stays hidden
        size_t slots;
    } cases[] = {
        {"{\"fileCount\": \"3\", \"ext\": \"pdf\"}", L"最多可上传 3 个文件，支持的类型：pdf", 1},
        {"{\"fileCount\": \"0\", \"ext\": \"pdf\"}", L"最多可上传 0 个文件，支持的类型：pdf", 0},
        {"{\"ext\": \"pdf\"}", L"最多可上传 0 个文件，支持的类型：pdf", 0},
        {"{\"fileCount\": \"3abc\"}", L"最多可上传 3 个文件，支持的类型：", 1},
        {"{\"fileCount\": \"-5\"}", L"最多可上传 0 个文件，支持的类型：", 0},
        {"{\"fileCount\": \"99999999999\"}", L"最多可上传 2147483647 个文件，支持的类型：", 1},
        // A text that does not parse leaves no free area at all.
        {"\"{fileCount: 3\"", nullptr, 0},
    };
    int number = 1120;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        WriteActivity(number, Activity({Upload(1, 11, "报表", "pdf", 0)}, {Requirement(11, 0, "{}"), Requirement(41, 3, c.params)}));
        ASSERT_NE(Open(number++), nullptr);
        EXPECT_EQ(Control(L"ReadyArea")->IsVisible(), c.maxNum != nullptr);
        // While the area is hidden its text says nothing about the count, so it is compared only
        // in the cases that show it.
        if (c.maxNum) {
            EXPECT_EQ(TextOf(L"maxNum"), c.maxNum);
        }
        EXPECT_EQ(Rows(kReady).size(), c.slots);
        CloseAll();
    }
}

TEST_F(UploadPageTest, ClosedActivityOffersOnlyViewingAndNoNewFiles)
{
    StoreFile(L"local\\up", L"证明.pdf");
    StoreFile(L"local\\up", L"附件.pdf");
    // The last argument closes the activity. The free record has state 0 but a file in the store,
    // so it counts as a file already added and gets a filled row.
    WriteActivity(1105, Activity(
        {Upload(1, 11, "花名册", "xlsx", 0), Upload(2, 12, "证明", "pdf", 1, InStore("local\\\\up", "证明.pdf")),
         Upload(3, 41, "", "pdf", 0, InStore("local\\\\up", "附件.pdf"))},
        {Requirement(11, 0, "{}"), Requirement(12, 0, "{}"), Requirement(41, 3, "{\"fileCount\": \"2\", \"ext\": \"pdf\"}")},
        false));
    ASSERT_NE(Open(1105), nullptr);
    EXPECT_TRUE(RowAt(kMust, 0).buttons.empty());
    EXPECT_EQ(RowAt(kMust, 1).buttons, Names{L"shellopen"});
    EXPECT_FALSE(Control(L"StartUpdate")->IsVisible());
    EXPECT_FALSE(Control(L"ReadyArea")->IsVisible()) << "as the skin has it";
    // The recorded free file keeps its row (hidden with the area), without an empty slot.
    ASSERT_EQ(Rows(kReady).size(), 1u) << "no empty slot";
    EXPECT_EQ(RowAt(kReady, 0).buttons, (Names{L"singleupload", L"remove"}));
    // A drop is not a pick either: the window does not take drops, and one sent anyway
    // changes nothing.
    EXPECT_FALSE(::GetWindowLongW(m_hWindow, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    EXPECT_TRUE(Drop(Row(kMust, 0), {UserFile(L"花名册.xlsx")}).empty());
    EXPECT_TRUE(RowAt(kMust, 0).buttons.empty());
    EXPECT_EQ(RowAt(kMust, 0).labels[4], L"");
}

TEST_F(UploadPageTest, ViewFetchesAGoneLocalCopyFirstAndOpensItTheSafeWay)
{
    // The recording notes which .qbxup files get opened and has to be registered before the first
    // view; the tests wait on it because the opening may come after the click has returned.
    OpenRecording recording(L"qbxup");
    ASSERT_TRUE(recording.IsRegistered());
    StoreUploadedCopy();
    WriteText(StorePath(L"files\\s3.qbxup"), "free file");
    // The serverRef is the file's name in the service's files folder, while folder and file name
    // say where the local copy belongs. The two names need not match: s1.qbxup is fetched as
    // 报告.qbxup.
    const std::string gone = InStore("local\\\\取回", "报告.qbxup");
    WriteActivity(1106, Activity(
        {Upload(1, 11, "报告", "qbxup", 1, gone + ", \"serverRef\": \"s1.qbxup\""),
         Upload(2, 12, "清单", "qbxup", 1, InStore("local\\\\取回", "清单.qbxup") + ", \"serverRef\": \"无此文件.qbxup\""),
         Upload(3, 41, "", "qbxup", 1, InStore("local\\\\取回", "附件.qbxup") + ", \"serverRef\": \"无此文件.qbxup\"")},
        {Requirement(11, 0, "{}"), Requirement(12, 0, "{}"), Requirement(41, 3, "{\"fileCount\": \"1\", \"ext\": \"qbxup\"}")}));
    ASSERT_NE(Open(1106), nullptr);
    const std::wstring fetched = StorePath(L"local\\取回\\报告.qbxup");

    EXPECT_TRUE(Click(Button(kMust, 0, L"shellopen")).empty());
    EXPECT_EQ(TempFolder::ReadFile(fetched), "uploaded earlier");
    ASSERT_TRUE(recording.WaitForOpened(1));
    EXPECT_EQ(recording.Opened(), Texts{fetched});
    // Present now: opened again without a fetch.
    ASSERT_TRUE(::DeleteFileW(StorePath(L"files\\s1.qbxup").c_str()));
    EXPECT_TRUE(Click(Button(kMust, 0, L"shellopen")).empty());
    EXPECT_TRUE(recording.WaitForOpened(2));

    // The two files opened so far are forgotten, so that the last check speaks only for the failed
    // fetches.
    recording.Clear();
    EXPECT_EQ(Click(Button(kMust, 1, L"shellopen")), Texts{L"下载失败，请重试"});
    EXPECT_EQ(Click(Button(kReady, 0, L"shellopen")), Texts{L"上传失败，请重试"});
    EXPECT_TRUE(recording.NothingOpened());
}

TEST_F(UploadPageTest, AServiceFileNameRefusedForGoodIsNeverFetchedAndSaysSo)
{
    OpenRecording recording(L"qbxup");
    ASSERT_TRUE(recording.IsRegistered());
    StoreUploadedCopy();
    // 252 letters and the six characters of .qbxup make 258, more than the 255 a file name may
    // have.
    const std::string tooLong = std::string(252, 'n') + ".qbxup";
    // The serverRef is valid in all three records, so a fetch would find its file and the refusal
    // can come only from the local name. Record 3 has no display name because it belongs to the
    // free list.
    const auto uploaded = [](int id, int requirement, const std::string& name) {
        return Upload(id, requirement, id == 3 ? "" : "报告", "qbxup", 1,
                      InStore("local\\\\取回", name) + ", \"serverRef\": \"s1.qbxup\"");
    };
    WriteActivity(1150, Activity(
        {uploaded(1, 11, "a\\\\报告.qbxup"), uploaded(2, 12, tooLong), uploaded(3, 41, "..\\\\附件.qbxup")},
        {Requirement(11, 0, "{}"), Requirement(12, 0, "{}"), Requirement(41, 3, "{\"fileCount\": \"1\", \"ext\": \"qbxup\"}")}));
    ASSERT_NE(Open(1150), nullptr);
    const struct {
        const char* what;
        LPCTSTR list;
        int row;
    } cases[] = {{"a name with a folder part", kMust, 0}, {"a name too long", kMust, 1}, {"a free file's", kReady, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Trying again cannot help, so the message does not ask for it.
        EXPECT_EQ(Click(Button(c.list, c.row, L"shellopen")), Texts{L"文件名无效，无法下载"});
    }
    // A fetch would have had to create this folder, so its absence shows that the name was refused
    // before anything was requested.
    EXPECT_FALSE(Exists(StorePath(L"local\\取回"))) << "the service never gets such a record";
    EXPECT_TRUE(recording.NothingOpened());
}

TEST_F(UploadPageTest, TheActivityWindowTakesNoInputWhileThePagesModalWindowsRun)
{
    OpenRecording recording(L"qbxup");
    ASSERT_TRUE(recording.IsRegistered());
    StoreUploadedCopy();
    // The fetch of a few bytes would be over at once; the delay keeps the progress window up long
    // enough to be examined.
    SetTransferDelay(300);
    WriteActivity(1151, Activity(
        {Upload(1, 11, "报告", "qbxup", 1, InStore("local\\\\取回", "报告.qbxup") + ", \"serverRef\": \"s1.qbxup\""),
         Upload(2, 12, "清单", "qbxup", 0), Upload(3, 13, "附表", "", 0)},
        {Requirement(11, 0, "{}"), Requirement(12, 0, "{}"), Requirement(13, 0, "{}")}));
    ASSERT_NE(Open(1151), nullptr);
    const auto isProgress = [](HWND h) { return TestDriver::FindControl(h, L"progress") != nullptr; };
    std::vector<std::wstring> boxes;
    // Rows not uploaded come first, so 清单 is row 0, 附表 row 1 and the uploaded 报告 row 2. The
    // progress window closes by itself and needs no answer, while the other two would stay open
    // for ever without one. Row 1 has no file types, which brings its message box.
    const struct {
        const char* what;
        TestDriver::WindowPredicate isModal;
        TestDriver::WindowAction answer;
        int row;
        const wchar_t* action;
    } cases[] = {
        {"the progress window", isProgress, [](HWND) {}, 2, L"shellopen"},
        {"the file dialog", TestDriver::IsFileDialog(), TestDriver::CancelFileDialog(), 0, L"selectfile"},
        {"a message box", TestDriver::IsMessageBox(), TestDriver::AnswerMessageBox(SMB_OK, &boxes), 1, L"selectfile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestDriver::ExpectOwnedModal(m_hWindow, c.isModal, c.answer,
                                     [&] { return TestDriver::Click(Button(kMust, c.row, c.action)); });
    }
    EXPECT_TRUE(recording.WaitForOpened(1));
    EXPECT_EQ(boxes, Texts{L"缺少文件类型"});
}

TEST_F(UploadPageTest, ReleasingTheReaderDuringAFetchShowsAndOpensNothingMore)
{
    OpenRecording recording(L"qbxup");
    ASSERT_TRUE(recording.IsRegistered());
    StoreUploadedCopy();
    SetTransferDelay(300);
    const std::wstring fetched = StorePath(L"local\\取回\\报告.qbxup");
    // One round fetches a file that exists, the other one that does not. Both ends of a fetch,
    // opening the file and showing the message, must stay away once the reader is released.
    for (const std::string serverRef : {"s1.qbxup", "无此文件.qbxup"}) {
        SCOPED_TRACE(serverRef);
        WriteActivity(1152, Activity(
            {Upload(1, 11, "报告", "qbxup", 1, InStore("local\\\\取回", "报告.qbxup") + ", \"serverRef\": \"" + serverRef + "\"")},
            {Requirement(11, 0, "{}")}));
        ASSERT_NE(Open(1152), nullptr);
        // The handle is copied because the check at the end must ask about this very window,
        // whatever the release does to the member.
        const HWND window = m_hWindow;
        // The answer must be in place before the click: the click does not return while the
        // progress window is up, so the release has to run from inside it.
        TestDriver::AnswerNextWindow([](HWND h) { return TestDriver::FindControl(h, L"progress") != nullptr; },
                                     [this](HWND) { ReleaseAll(); });
        // Neither the failed fetch's message nor the fetched file: the activity is gone.
        EXPECT_TRUE(Click(Button(kMust, 0, L"shellopen")).empty());
        EXPECT_TRUE(TestDriver::AllAnswered());
        EXPECT_TRUE(TestDriver::PumpUntil([window] { return !::IsWindow(window); }));
        EXPECT_TRUE(recording.NothingOpened());
        // The fetched copy is removed as well. If one were left, the second round would find the
        // file locally and would not fetch at all.
        recording.Clear();
        ::DeleteFileW(fetched.c_str());
    }
}

TEST_F(UploadPageTest, FilesDroppedFromTheShellAreCheckedLikeAPick)
{
    WriteActivity(1150, Activity({Upload(1, 11, "invoice", "pdf", 0)},
                                 {Requirement(11, 0, "{}"), Requirement(41, 3, "{\"fileCount\": \"2\", \"ext\": \"pdf\"}")}));
    const std::wstring invoice = UserFile(L"invoice.pdf");
    const std::wstring other = UserFile(L"other.pdf");
    std::filesystem::create_directories(std::filesystem::path(m_strLocal + L"\\大"));
    // The large file needs the row's own name to get past the name check, so it lies in a folder
    // of its own. Only its size, exactly the limit, can then be the reason for refusing it.
    const std::wstring large = m_strLocal + L"\\大\\invoice.pdf";
    ASSERT_TRUE(TestUtil::CreateSparseFile(large, 10485760));
    const std::wstring x = UserFile(L"x.pdf"), y = UserFile(L"y.pdf"), z = UserFile(L"z.pdf");
    ASSERT_NE(Open(1150), nullptr);
    EXPECT_TRUE(::GetWindowLongW(m_hWindow, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) << "the shell may drop on the window";

    // The cases run one after another on the same row and the same open window, so each also shows
    // that the refusal before it left nothing behind.
    const struct {
        const char* what;
        std::vector<std::wstring> paths;
        Texts seen;
    } refused[] = {
        {"two files on one row", {invoice, other}, {L"每项资料只能添加一个文件"}},
        {"a folder", {m_strLocal}, {L"文件类型或名称不符合"}},
        {"another name", {other}, {L"文件类型或名称不符合"}},
        {"ten mebibytes", {large}, {L"上传文件过大，请精简后再上传"}},
        {"a file that is not there", {m_strLocal + L"\\invoice.jpg"}, {L"文件类型或名称不符合"}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Drop(Row(kMust, 0), c.paths), c.seen);
        EXPECT_EQ(RowAt(kMust, 0).labels[4], L"");
        EXPECT_EQ(RowAt(kMust, 0).buttons, Names{L"selectfile"});
    }
    EXPECT_TRUE(Drop(Row(kMust, 0), {invoice}).empty());
    EXPECT_EQ(RowAt(kMust, 0).labels[4], invoice);
    // The column is narrow for a path: its tooltip has all of it.
    auto* pathLabel = static_cast<DuiLib::CContainerUI*>(Row(kMust, 0)->GetInterface(L"Container"))->GetItemAt(4);
    EXPECT_EQ(std::wstring(pathLabel->GetToolTip().GetData()), invoice);
    EXPECT_EQ(RowAt(kMust, 0).buttons, (Names{L"selectfile", L"singleupload"}));

    // The free list: one file per row, each filling the empty slot until the limit.
    EXPECT_TRUE(Drop(Control(kReady), {x}).empty());
    EXPECT_EQ(Drop(Control(kReady), {x}), Texts{L"文件已添加，不能重复添加"});
    // The limit is 2 and x has taken one place. Of the two files dropped together y gets the last
    // slot, and z is left out without a message.
    EXPECT_TRUE(Drop(Control(kReady), {y, z}).empty());
    const std::vector<RowView> rows = Rows(kReady);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].labels[2], x);
    EXPECT_EQ(rows[1].labels[2], y);
    EXPECT_TRUE(StoredFiles().empty()) << "a drop uploads nothing by itself";
}

TEST_F(UploadPageTest, BatchSendsOnlyFilesNotUploadedYetAndAGoneCopyDoesNotBlockIt)
{
    StoreFile(L"local\\up", L"利润表.pdf");
    // Record 1 is uploaded but its folder 旧 was not created, so its local copy is missing. Record
    // 3 is the only one still to be sent and therefore stands in row 0.
    WriteActivity(1150, Activity(
        {Upload(1, 11, "资产负债表", "pdf", 1, InStore("local\\\\旧", "资产负债表.pdf")),
         Upload(2, 12, "利润表", "pdf", 1, InStore("local\\\\up", "利润表.pdf")), Upload(3, 13, "现金流量表", "pdf", 0)},
        {Requirement(11, 0, "{}"), Requirement(12, 0, "{}"), Requirement(13, 0, "{}"),
         Requirement(90, 101, "{\"fileType\": \"0\"}")}));
    ASSERT_NE(Open(1150), nullptr);
    DuiLib::CControlUI* start = Control(L"StartUpdate");
    ASSERT_TRUE(start->IsVisible() && start->IsEnabled());
    // This message is about row 0 alone. Once that row has its file, the missing copy of record 1
    // must not bring the message up again.
    EXPECT_EQ(Click(start), Texts{L"尚有文件未添加，请添加完成后再上传"});
    EXPECT_TRUE(Drop(Row(kMust, 0), {UserFile(L"现金流量表.pdf")}).empty());

    // The uploaded file whose copy is gone used to keep asking for a file for ever.
    EXPECT_TRUE(Click(start).empty());
    const std::vector<std::wstring> stored = StoredFiles();
    ASSERT_EQ(stored.size(), 1u) << "uploaded files do not go again";
    EXPECT_TRUE(EndsWith(stored[0], L"-现金流量表.pdf"));
    for (const RowView& row : Rows(kMust)) EXPECT_EQ(row.labels[2], L"已上传");
    EXPECT_FALSE(start->IsVisible());
}

TEST_F(UploadPageTest, ActionsOnRecordsATransferHoldsAreIgnoredSilently)
{
    // The second click has to land while the first transfer is still running, so the delay is much
    // longer than in the other tests.
    SetTransferDelay(1500);
    bool during = false;
    // Each case on a store of its own activity alone: what one reported is not laid over the next.
    const auto forget = [this] {
        CloseAll();
        for (const wchar_t* file : {L"state.json", L"history.json"}) ::DeleteFileW(StorePath(file).c_str());
    };
    {
        SCOPED_TRACE("a second batch during the first");
        WriteActivity(1151, Activity({Upload(1, 11, "凭证", "pdf", 0)},
                                     {Requirement(11, 0, "{}"), Requirement(90, 101, "{\"fileType\": \"0\"}")}));
        ASSERT_NE(Open(1151), nullptr);
        ASSERT_TRUE(Drop(Row(kMust, 0), {UserFile(L"凭证.pdf")}).empty());
        DuiLib::CControlUI* start = Control(L"StartUpdate");
        EXPECT_TRUE(ClickDuringTransfer(start, start, during).empty()) << "the first batch succeeds";
        EXPECT_TRUE(during);
        // A second batch that got through would have sent the same file again and left two in the
        // store.
        EXPECT_EQ(StoredFiles().size(), 1u);
        EXPECT_EQ(RowAt(kMust, 0).labels[2], L"已上传");
        forget();
    }
    {
        SCOPED_TRACE("re-upload while an uploaded file is fetched back");
        OpenRecording recording(L"qbxup");
        ASSERT_TRUE(recording.IsRegistered());
        std::filesystem::create_directories(std::filesystem::path(StorePath(L"local")));
        WriteText(StorePath(L"files\\s1.qbxup"), "uploaded earlier");
        WriteActivity(1152, Activity({Upload(1, 11, "报告", "qbxup", 1, InStore("local\\\\取回", "报告.qbxup") +
                                                                           ", \"serverRef\": \"s1.qbxup\"")},
                                     {Requirement(11, 0, "{}"), Requirement(73, 100, "{\"fileType\": \"01\"}"),
                                      Requirement(74, 101, "{\"fileType\": \"0\"}")}));
        ASSERT_NE(Open(1152), nullptr);
        DuiLib::CControlUI* reselect = Control(L"Reselect");
        ASSERT_NE(reselect, nullptr);
        // The answer no is only a precaution. If the question did appear, it would be closed and
        // its text returned, and the expectation of no message would fail.
        EXPECT_TRUE(ClickDuringTransfer(Button(kMust, 0, L"shellopen"), reselect, during, SMB_NO).empty());
        EXPECT_TRUE(during);
        EXPECT_EQ(TempFolder::ReadFile(StorePath(L"local\\取回\\报告.qbxup")), "uploaded earlier");
        ASSERT_EQ(Rows(kMust).size(), 1u);
        EXPECT_TRUE(RowAt(kMust, 0).enabled);
        EXPECT_TRUE(recording.WaitForOpened(1));
        // Once the fetch is over, the same press works.
        EXPECT_EQ(Click(reselect, SMB_YES), Texts{L"确定要重复上传文件吗 ？"});
        EXPECT_EQ(Rows(kMust).size(), 2u);
        forget();
    }
    {
        SCOPED_TRACE("removing a free file during its own upload");
        WriteActivity(1153, Activity({}, {Requirement(41, 3, "{\"fileCount\": \"2\", \"ext\": \"pdf\"}")}));
        ASSERT_NE(Open(1153), nullptr);
        ASSERT_TRUE(Drop(Control(kReady), {UserFile(L"附件.pdf")}).empty());
        const size_t storedBefore = StoredFiles().size();
        // Both buttons are looked up before the transfer starts. The row must survive the press on
        // remove, since its upload goes on and still has to record its result there.
        EXPECT_TRUE(ClickDuringTransfer(Button(kReady, 0, L"singleupload"), Button(kReady, 0, L"remove"), during).empty());
        EXPECT_TRUE(during);
        const std::vector<RowView> rows = Rows(kReady);
        // The uploaded file and the empty slot that the limit of 2 still allows.
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].labels[0], L"已上传");
        EXPECT_EQ(rows[0].buttons, Names{L"shellopen"});
        EXPECT_EQ(StoredFiles().size(), storedBefore + 1);
    }
}

TEST_F(UploadPageTest, FilePickedAgainForAnUploadedRowCountsOnlyOnceItIsUploaded)
{
    StoreFile(L"local\\up", L"章程.pdf");
    // Here uploading again is allowed without the batch requirement, so there is no common notice:
    // the uploaded row itself offers picking a file beside viewing the old one.
    WriteActivity(1160, Activity({Upload(1, 11, "章程", "pdf", 1, InStore("local\\\\up", "章程.pdf"))},
                                 {Requirement(11, 0, "{}"), Requirement(73, 100, "{\"fileType\": \"0\"}")}));
    ASSERT_NE(Open(1160), nullptr);
    ASSERT_EQ(RowAt(kMust, 0).buttons, (Names{L"shellopen", L"selectfile"}));
    const std::wstring picked = UserFile(L"章程.pdf");
    EXPECT_TRUE(Drop(Row(kMust, 0), {picked}).empty());
    RowView row = RowAt(kMust, 0);
    EXPECT_EQ(row.labels[2], L"未上传");
    EXPECT_EQ(row.labels[4], picked);
    EXPECT_EQ(row.buttons, (Names{L"selectfile", L"singleupload"}));
    // The folder name 用户文件 gets into state.json only when the picked file is reported, so it tells
    // the new file from the uploaded one, which lies in the store.
    EXPECT_FALSE(StateNames(L"用户文件")) << "nothing reported for a file not sent";

    // A failed upload leaves the service with the uploaded file.
    Handles::unique_file lock(::CreateFileW(picked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock);
    EXPECT_EQ(Click(Button(kMust, 0, L"singleupload")), Texts{L"上传失败，请重试"});
    EXPECT_FALSE(StateNames(L"用户文件"));
    EXPECT_EQ(RowAt(kMust, 0).labels[2], L"未上传");
    // Record 1 is still reported as uploaded although its row now shows a file waiting to be sent.
    // The row describes the pick, the service what it really has.
    EXPECT_NE(TempFolder::ReadFile(StorePath(L"state.json")).find("\"1:1\""), std::string::npos);
    // With the lock gone the same button succeeds; the failed attempt kept the picked file, so it
    // need not be chosen again.
    lock.Reset();

    EXPECT_TRUE(Click(Button(kMust, 0, L"singleupload")).empty());
    row = RowAt(kMust, 0);
    EXPECT_EQ(row.labels[2], L"已上传");
    EXPECT_EQ(row.labels[4], picked);
    EXPECT_EQ(row.buttons, (Names{L"shellopen", L"selectfile"}));
    EXPECT_TRUE(StateNames(L"用户文件"));
    ASSERT_EQ(StoredFiles().size(), 1u);
    EXPECT_TRUE(EndsWith(StoredFiles()[0], L"-章程.pdf"));
}

TEST_F(UploadPageTest, ClosedActivityOffersNoReupload)
{
    StoreFile(L"local\\up", L"证明.pdf");
    // With the same kinds of requirements an open activity shows the notice with its button. When
    // closed, the button is not just hidden but absent, so looking it up gives null.
    WriteActivity(1161, Activity({Upload(1, 12, "证明", "pdf", 1, InStore("local\\\\up", "证明.pdf"))},
                                 {Requirement(12, 0, "{}"), Requirement(73, 100, "{\"fileType\": \"01\"}"),
                                  Requirement(74, 101, "{\"fileType\": \"0\"}")},
                                 false));
    ASSERT_NE(Open(1161), nullptr);
    EXPECT_FALSE(Control(L"reupall")->IsVisible());
    EXPECT_EQ(Control(L"Reselect"), nullptr);
    EXPECT_EQ(RowAt(kMust, 0).buttons, Names{L"shellopen"});
}

TEST_F(UploadPageTest, HostileRequirementDocumentsGiveThePagesOwnResults)
{
    std::string types;
    // The types run from x0 to x9999, with a comma before each except the first.
    for (int i = 0; i < 10000; ++i) types += (i ? "," : "") + std::string("x") + std::to_string(i);
    // The brackets are wrapped in quotes, so the activity itself stays flat and valid. The depth
    // appears only when the text of the params is parsed in its turn, and the result is a page
    // without a free area.
    const std::string deep = "\"" + std::string(100000, '[') + std::string(100000, ']') + "\"";
    const std::string longDesc(1 << 20, 'd');
    const struct {
        const char* what;
        std::string params;
        bool area;
        // The length counts the three characters of the label 说明： as well. The long text gives 3 +
        // 2000 + 1 = 2004, and the case without a description leaves the label alone, so 3.
        size_t descLength;
    } cases[] = {
        {"100,000 deep", deep, false, 0},
        // The description is cut to 2,000 characters and an ellipsis.
        {"1 MB long", "{\"fileCount\": \"2\", \"desc\": \"" + longDesc + "\", \"ext\": \"pdf\"}", true, 3 + 2000 + 1},
        {"10,000 types", "{\"fileCount\": \"2\", \"ext\": \"" + types + "\"}", true, 3},
    };
    const std::wstring picked = UserFile(L"t.x9999");
    int number = 1130;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteActivity(number, Activity({Upload(1, 11, "报表", "pdf", 0)}, {Requirement(11, 0, "{}"), Requirement(41, 3, c.params)}));
        ASSERT_NE(Open(number++), nullptr);

        EXPECT_EQ(Control(L"ReadyArea")->IsVisible(), c.area);
        // A readable document gives the one empty slot, however long its texts are; the one that
        // is too deep gives no row at all.
        EXPECT_EQ(Rows(kReady).size(), c.area ? 1u : 0u);
        if (c.area) {
            EXPECT_EQ(TextOf(L"desc").size(), c.descLength);
            EXPECT_TRUE(ClickAndChoose(Button(kReady, 0, L"append"), {picked}).empty());
            EXPECT_EQ(RowAt(kReady, 0).labels[2], picked);
        }
        CloseAll();
    }
}

} // namespace

namespace {

// The service stores an upload under its file id and name, which for a name of 255
// characters is longer than a name may be: the upload fails with its message and the store
// keeps nothing of it. (The system's dialog is left out: Wine's stalls on a typed path longer
// than MAX_PATH.)
TEST_F(UploadPageTest, NameOf255CharactersIsTakenAndItsFailedUploadSaysSo)
{
    WriteActivity(1140, Activity({}, {Requirement(41, 3, "{\"fileCount\": \"2\", \"ext\": \"pdf\"}")}));
    // 251 letters and the four characters of .pdf make 255, the longest name the file system
    // takes. Any prefix in the store pushes it over.
    const std::wstring path = UserFile(std::wstring(251, L'n') + L".pdf");
    ASSERT_TRUE(Exists(path));
    ASSERT_NE(Open(1140), nullptr);
    EXPECT_TRUE(Drop(Control(kReady), {path}).empty());
    EXPECT_EQ(RowAt(kReady, 0).labels[2], path);
    EXPECT_EQ(Click(Button(kReady, 0, L"singleupload")), Texts{L"上传失败，请重试"});
    // After the failure the row keeps its file and both buttons, so the user can try again or take
    // the file out.
    EXPECT_EQ(RowAt(kReady, 0).labels[0], L"未上传");
    EXPECT_EQ(RowAt(kReady, 0).buttons, (Names{L"singleupload", L"remove"}));
    EXPECT_TRUE(StoredFiles().empty());
    EXPECT_FALSE(Exists(StorePath(L"history.json")));
}

} // namespace
