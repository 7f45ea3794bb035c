/*
 * Tests the saving and opening of radio image files through SaveImageFile and OpenImageFile, which
 * work on the shared AppState. A file is 448 bytes: a 16-byte header, then the image from offset
 * 16 on. Each test puts known values into AppState, saves or opens a file in the fixture's folder,
 * then compares file bytes, AppState, message boxes and the calls recorded by mainWindow. Failures
 * must leave AppState, or the file already on disk, as it was.
 */
#include "tests/app/app_fixture.h"
#include "tests/support/test_support.h"

#include "app/channel_codec.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/handles.h"

#include "framework/rtl/win32.h"

namespace {

class ImageFileTest : public AppFixture {
protected:
    ImageFileTest() { StartUp(); }

    // Offsets are half open, [from, to), and count from the start of the image, so 16, 448 gives
    // the 432 bytes behind the header.
    std::string ImageBytes(int from, int to) const {
        return std::string(AppState->Image.begin() + from, AppState->Image.begin() + to);
    }

    // Everything a refused file must leave alone.
    struct Snapshot {
        TRadioImage image;
        String model, band;
        double low, high;
        Byte modified;
    };
    // The values are matched to Snapshot's members by position, so the order here must follow the
    // declarations there.
    Snapshot Take() const {
        return {AppState->Image,   AppState->ModelName, AppState->BandText,
                AppState->BandLow, AppState->BandHigh,  AppState->Modified};
    }
    void ExpectUnchanged(const Snapshot& before, const std::string& what) const {
        // Compared inside EXPECT_TRUE so that a failure prints the case's name and not a dump of
        // the whole image.
        EXPECT_TRUE(AppState->Image == before.image) << what;
        EXPECT_EQ(AppState->ModelName, before.model) << what;
        EXPECT_EQ(AppState->BandText, before.band) << what;
        EXPECT_EQ(AppState->BandLow, before.low) << what;
        EXPECT_EQ(AppState->BandHigh, before.high) << what;
        EXPECT_EQ(AppState->Modified, before.modified) << what;
    }

    // googletest builds a new fixture for each test, so a test sees only the files it wrote
    // itself.
    qvtest::TempFolder folder;
};

TEST_F(ImageFileTest, SavesHeaderAndImageRows) {
    StoreChannelField(1, cfRxFrequency, L"455.0125");
    AppState->Modified = 1;
    bool saved = false;
    qvtest::DialogDriver driver;  // answers a box, should one show
    driver.AnswerMessageBox(IDOK);
    const SYSTEMTIME today = qvtest::RunOnOneDay([&] { saved = SaveImageFile(folder.File(L"new.dat")); });
    ASSERT_TRUE(saved);
    EXPECT_EQ(AppState->Modified, 0);
    EXPECT_TRUE(driver.AnsweredBoxes().empty());
    EXPECT_EQ(folder.Files(), std::vector<String>{L"new.dat"});  // no temporary file left

    const std::string bytes = folder.ReadBytes(L"new.dat");
    // Fatal on a wrong size, because the lines below index into the header.
    ASSERT_EQ(bytes.size(), 448u);
    // Five letters, then the band as six decimal digits, two to a byte: 450 and 470 give 45 04 70.
    EXPECT_EQ(bytes.substr(0, 8), std::string("PQVMA\x45\x04\x70"));
    // Goes through Byte because a plain char may be signed, and 0xFF would then compare as -1.
    const auto at = [&](int i) { return static_cast<Byte>(bytes[static_cast<size_t>(i)]); };
    // The year is stored low byte first: 2024 would be E8 07, 232 + 256 * 7.
    EXPECT_EQ(at(8) + 256 * at(9), today.wYear);
    EXPECT_EQ(at(10), today.wMonth);
    EXPECT_EQ(at(11), today.wDay);
    // Hour and minute are only checked for range, as the clock may move on during the save.
    EXPECT_LE(at(12), 23);
    EXPECT_LE(at(13), 59);
    EXPECT_EQ(at(14), 0xFF);
    EXPECT_EQ(at(15), 0xFF);
    EXPECT_EQ(bytes.substr(16), ImageBytes(16, 448));
}

// Limits below 100 are padded to three digits: 27 and 72 become 027072, stored as 02 70 72.
TEST_F(ImageFileTest, StoresBandLimitsAsDigits) {
    AppState->BandLow = 27;
    AppState->BandHigh = 72;
    ASSERT_TRUE(SaveImageFile(folder.File(L"low.dat")));
    EXPECT_EQ(folder.ReadBytes(L"low.dat").substr(5, 3), std::string("\x02\x70\x72"));
}

TEST_F(ImageFileTest, OpenGivesBackTheSavedImage) {
    StoreChannelField(5, cfRxFrequency, L"455.0125");
    StoreChannelField(5, cfDecodeTone, L"D754I");
    // The cast keeps the low byte, so the last sixteen bytes become 0xB0 to 0xBF, a pattern that
    // shows whether the end of the image survives.
    for (int i = 432; i < 448; ++i) AppState->Image[i] = static_cast<Byte>(i);
    ASSERT_TRUE(SaveImageFile(folder.File(L"trip.dat")));
    std::string saved = ImageBytes(16, 448);
    saved[316 - 16] = 0x00;  // a new image's shapes byte 0xFF comes back sanitised
    const std::string file = folder.ReadBytes(L"trip.dat");

    SelectBand(240);  // another model and a fresh image
    // Marks header bytes 8 to 15 in memory with 0xA8 to 0xAF; opening takes bytes 0 to 7 from the
    // file but must leave these alone.
    for (int i = 8; i < 16; ++i) AppState->Image[i] = static_cast<Byte>(0xA0 + i);
    AppState->Modified = 1;
    mainWindow.calls.clear();

    qvtest::DialogDriver driver;  // answers a box, should one show
    driver.AnswerMessageBox(IDOK);
    ASSERT_TRUE(OpenImageFile(folder.File(L"trip.dat")));
    EXPECT_EQ(ImageBytes(16, 448), saved);
    EXPECT_EQ(ImageBytes(0, 8), file.substr(0, 8));
    for (int i = 8; i < 16; ++i) EXPECT_EQ(AppState->Image[i], 0xA0 + i);
    EXPECT_EQ(AppState->ModelName, L"QV-420(UHF)");
    EXPECT_EQ(AppState->BandText, L"450 - 470MHz");
    EXPECT_EQ(AppState->Modified, 0);
    EXPECT_TRUE(driver.AnsweredBoxes().empty());
    // The order counts as well: the file name is set first, then the status bar, then the child
    // windows are refreshed.
    EXPECT_EQ(mainWindow.calls, (std::vector<String>{L"FileName=" + folder.File(L"trip.dat"), L"UpdateStatusBar",
                                                     L"RefreshChildren(1)"}));
    // Saving again writes the same bytes, but for the time of the save.
    ASSERT_TRUE(SaveImageFile(folder.File(L"again.dat")));
    const std::string again = folder.ReadBytes(L"again.dat");
    EXPECT_EQ(again.substr(0, 8), file.substr(0, 8));
    // Skips bytes 8 to 13, the time of the save, and byte 316, which was 0xFF in the first file
    // and 0x00 after opening.
    EXPECT_EQ(again.substr(14, 316 - 14), file.substr(14, 316 - 14));
    EXPECT_EQ(again.substr(317), file.substr(317));
}

TEST_F(ImageFileTest, ModelAndBandFollowTheImageNotTheHeader) {
    SelectBand(242);  // VHF "136 - 174MHz"
    ASSERT_TRUE(SaveImageFile(folder.File(L"vhf.dat")));
    std::string bytes = folder.ReadBytes(L"vhf.dat");
    // Still valid decimal digits, so the file is accepted and only the source of model and band is
    // put to the test.
    bytes.replace(5, 3, "\x45\x04\x70");  // a UHF band in the header
    bytes[323] = '\xFF';                  // TX time-out out of range
    folder.WriteBytes(L"vhf.dat", bytes);

    // Moves AppState to another band first, so that the VHF values checked below can only come
    // from opening the file.
    SelectBand(244);
    ASSERT_TRUE(OpenImageFile(folder.File(L"vhf.dat")));
    EXPECT_EQ(AppState->ModelName, L"QV-420(VHF)");
    EXPECT_EQ(AppState->BandText, L"136 - 174MHz");
    EXPECT_EQ(AppState->BandLow, 136);
    EXPECT_EQ(AppState->BandHigh, 174);
    EXPECT_EQ(AppState->ModelUpper, 300);
    EXPECT_EQ(AppState->Image[323], 6);  // sanitised
}

TEST_F(ImageFileTest, RefusedFilesChangeNothing) {
    ASSERT_TRUE(SaveImageFile(folder.File(L"good.dat")));
    const std::string good = folder.ReadBytes(L"good.dat");
    // The sizes miss 448 from both sides, from 0 up to 896. The band cases put a hex digit into
    // the first byte (4A) and the last (7F), so a check of only one end would be noticed.
    struct Case {
        const char* what;
        std::string bytes;
        const String* message;
    } cases[] = {
        {"empty", "", &Messages->FileError},
        {"header only", good.substr(0, 10), &Messages->FileError},
        {"one byte short", good.substr(0, 447), &Messages->FileError},
        {"one byte long", good + "x", &Messages->FileError},
        {"two images", good + good, &Messages->FileError},
        {"unknown model", "PQVMB" + good.substr(5), &Messages->ModError},
        {"band not decimal", good.substr(0, 5) + "\x4A" + good.substr(6), &Messages->FileError},
        {"band not decimal at the end", good.substr(0, 7) + "\x7F" + good.substr(8), &Messages->FileError},
    };
    // A different image in memory, so that a partial read would show.
    SelectBand(240);
    StoreChannelField(2, cfRxFrequency, L"150.0125");
    AppState->Modified = 1;
    for (const Case& c : cases) {
        folder.WriteBytes(L"bad.dat", c.bytes);
        // Taken anew for each case, so a change made by one refused file isn't reported again for
        // the next.
        const Snapshot before = Take();
        mainWindow.calls.clear();
        qvtest::DialogDriver driver;
        driver.AnswerMessageBox(IDOK);
        EXPECT_FALSE(OpenImageFile(folder.File(L"bad.dat"))) << c.what;
        ExpectUnchanged(before, c.what);
        const std::vector<qvtest::MessageBoxSeen>& boxes = driver.AnsweredBoxes();
        // Fatal, since boxes[0] is read next.
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].caption, Messages->Confirmation) << c.what;
        // Only the start of the text is compared; the box may add more behind the message.
        EXPECT_EQ(boxes[0].text.substr(0, c.message->size()), *c.message) << c.what;
        EXPECT_EQ(BoxKind(boxes[0]), kInfoBox);
        // The main window keeps its file name, status bar and windows.
        EXPECT_TRUE(mainWindow.calls.empty()) << c.what;
    }
}

// Unlike a refused file, which gives a box and false, a file that can't be opened raises
// EFOpenError.
TEST_F(ImageFileTest, MissingFileRaisesAndChangesNothing) {
    AppState->Modified = 1;
    const Snapshot before = Take();
    EXPECT_THROW(OpenImageFile(folder.File(L"none.dat")), EFOpenError);
    ExpectUnchanged(before, "missing");
    EXPECT_TRUE(mainWindow.calls.empty());
}

TEST_F(ImageFileTest, FailedSaveKeepsTheOldFileAndModified) {
    ASSERT_TRUE(SaveImageFile(folder.File(L"old.dat")));
    const std::string old = folder.ReadBytes(L"old.dat");
    StoreChannelField(1, cfRxFrequency, L"455.0125");
    AppState->Modified = 1;

    // A file that cannot be replaced while another program holds it open.
    TKernelHandle held(CreateFileW(folder.File(L"old.dat").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // The handle shares reading only, so Windows refuses to write, delete or replace the file
    // while it is open.
    ASSERT_TRUE(held);
    qvtest::DialogDriver driver;
    driver.AnswerMessageBox(IDOK);
    EXPECT_FALSE(SaveImageFile(folder.File(L"old.dat")));
    // Released here so that the read-only attribute alone causes the next refusal.
    held.Reset();
    EXPECT_EQ(folder.ReadBytes(L"old.dat"), old);
    // Still 1, since the edit to channel 1 has not reached the disk.
    EXPECT_EQ(AppState->Modified, 1);
    EXPECT_EQ(folder.Files(), std::vector<String>{L"old.dat"});
    const std::vector<qvtest::MessageBoxSeen>& boxes = driver.AnsweredBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, Messages->Confirmation);
    EXPECT_EQ(boxes[0].text.substr(0, Messages->SaveError.size()), Messages->SaveError);

    // A file the user made read-only: refused on Windows and under Wine alike.
    ASSERT_TRUE(SetFileAttributesW(folder.File(L"old.dat").c_str(), FILE_ATTRIBUTE_READONLY));
    // A new driver for each failing save, so that its boxes are counted from zero.
    qvtest::DialogDriver readOnly;
    readOnly.AnswerMessageBox(IDOK);
    EXPECT_FALSE(SaveImageFile(folder.File(L"old.dat")));
    EXPECT_EQ(folder.ReadBytes(L"old.dat"), old);
    // The save must not clear the attribute to get its way.
    EXPECT_NE(GetFileAttributesW(folder.File(L"old.dat").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(AppState->Modified, 1);
    EXPECT_EQ(folder.Files(), std::vector<String>{L"old.dat"});
    ASSERT_EQ(readOnly.AnsweredBoxes().size(), 1u);
    EXPECT_EQ(readOnly.AnsweredBoxes()[0].caption, Messages->Confirmation);
    EXPECT_EQ(readOnly.AnsweredBoxes()[0].text.substr(0, Messages->SaveError.size()), Messages->SaveError);
    EXPECT_NE(readOnly.AnsweredBoxes()[0].text.find(folder.File(L"old.dat")), String::npos);
    // Windows won't delete a read-only file, so the attribute is cleared before the test ends.
    SetFileAttributesW(folder.File(L"old.dat").c_str(), FILE_ATTRIBUTE_NORMAL);

    // A folder that does not exist.
    qvtest::DialogDriver missing;
    missing.AnswerMessageBox(IDOK);
    EXPECT_FALSE(SaveImageFile(folder.File(L"missing\\new.dat")));
    EXPECT_EQ(AppState->Modified, 1);
    EXPECT_EQ(missing.AnsweredBoxes().size(), 1u);
}

}  // namespace
