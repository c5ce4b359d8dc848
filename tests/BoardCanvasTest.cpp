// The board's picture: the semitone lanes, the minimum window size, Clear and Save Image.
#include "support/FormFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/fsuid.h>
#include <unistd.h>

#include <stdexcept>

namespace aerolyre {

namespace {

// Pixels are compared as whole QRgb values, alpha included, so both colours carry an opaque 0xFF
// in front.
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Grey = 0xFFDDDDDD;

/// Left edges of n lanes across width pixels, and the right edge of the last.
std::vector<int> LaneEdges(int width, int n) {
    std::vector<int> edges;
    for (int i = 0; i <= n; ++i) {
        // Multiplying before dividing keeps the rounding of one lane out of the next, and i == n
        // gives exactly width. For 992 pixels and 36 lanes edge 1 is 27 (27.55) and edge 3 is 82
        // (82.67); a fixed lane of 27 would end at 972.
        edges.push_back(static_cast<int>(std::int64_t{i} * width / n));
    }
    return edges;
}

/// Every pixel of the board's area holds the lanes: white outlines, grey inside.
void ExpectLanes(const QImage& bitmap, int width, int height, int n) {
    // The bitmap may be larger than the board, never smaller, or the pixel reads below would leave
    // it. A failed ASSERT ends only this helper; the calling test goes on.
    ASSERT_GE(bitmap.width(), width);
    ASSERT_GE(bitmap.height(), height);
    const std::vector<int> edges = LaneEdges(width, n);
    std::vector<bool> outline(static_cast<std::size_t>(width), false);
    for (int i = 0; i < n; ++i) {
        // Lane i covers the columns from edges[i] to edges[i + 1] - 1, and both ends are white.
        // Two lanes therefore meet in two white columns: 26 and 27 at 992 pixels with 36 lanes.
        // The width must be at least n, otherwise edges[1] - 1 is -1.
        outline[static_cast<std::size_t>(edges[i])] = true;
        outline[static_cast<std::size_t>(edges[i + 1] - 1)] = true;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool white = y == 0 || y == height - 1 || outline[static_cast<std::size_t>(x)];
            ASSERT_EQ(bitmap.pixel(x, y), white ? White : Grey) << "pixel " << x << "," << y;
        }
    }
}

class BoardCanvasTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        ASSERT_TRUE(WorkDir.isValid());
        PreviousDir = QDir::currentPath();
        // The tests open and remove saved images by bare name, so the process has to stand in the
        // test's own folder. The old folder is noted first, for TearDown.
        ASSERT_TRUE(QDir::setCurrent(WorkDir.path()));
    }
    void TearDown() override {
        // The current folder belongs to the whole process and WorkDir is deleted with the fixture,
        // so the process must leave it before then.
        QDir::setCurrent(PreviousDir);
        FormFixture::TearDown();
    }

    // A deep copy, so that later painting on the board cannot change a picture kept for
    // comparison.
    QImage Picture() { return Form->ImgBoard->Bitmap().copy(); }
    int BoardWidth() const { return Form->ImgBoard->width(); }
    int BoardHeight() const { return Form->ImgBoard->height(); }
    QSize Frame() const { return Form->frameGeometry().size() - Form->size(); }
    // resize() takes the size without the window frame, so the frame's share is taken off the
    // outer size first.
    void SetOuterSize(int width, int height) {
        Form->resize(width - Frame().width(), height - Frame().height());
    }
    // A press, 22 moves and a release spread dots over many lanes. The height follows x and jumps
    // back at multiples of 300: x = 285 gives y = 335, the next x = 322 gives y = 72.
    void Scribble() {
        Press(100, 100);
        for (int x = 100; x < 900; x += 37) {
            MoveTo(x, 50 + x % 300);
        }
        Release(900, 200);
    }
    QStringList SavedFiles() const {
        // Hidden and system entries are listed too, so a temporary file left behind by a save
        // would also be seen.
        return QDir(WorkDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    QTemporaryDir WorkDir;
    QString PreviousDir;
};

TEST_F(BoardCanvasTest, TheFirstPictureHoldsThirtySixLanesWithTheExampleEdges) {
    // The edge numbers below hold only for this width, so another default window size stops the
    // test here.
    ASSERT_EQ(BoardWidth(), 992);
    const std::vector<int> edges = LaneEdges(992, 36);
    EXPECT_EQ(std::vector<int>(edges.begin(), edges.begin() + 6),
              (std::vector<int>{0, 27, 55, 82, 110, 137}));
    EXPECT_EQ(std::vector<int>(edges.end() - 3, edges.end()), (std::vector<int>{936, 964, 992}));
    ExpectLanes(Form->ImgBoard->Bitmap(), BoardWidth(), BoardHeight(), 36);
}

TEST_F(BoardCanvasTest, TheBitmapCoversTheBoardAndFollowsTheWindowsOuterSize) {
    const QImage& bitmap = Form->ImgBoard->Bitmap();
    const QRect outer = Form->frameGeometry();
    // The bitmap takes the larger of the two sizes in each direction. A frameless window of
    // 1200x600 has a board of 1198x546, which wins over 1186x508; a wide enough frame turns that
    // round.
    EXPECT_EQ(bitmap.width(), std::max(outer.width() - 14, BoardWidth()));
    EXPECT_EQ(bitmap.height(), std::max(outer.height() - 92, BoardHeight()));
    EXPECT_EQ(Form->ImgBoard->pos(), QPoint(2, 34));
}

TEST_F(BoardCanvasTest, FourteenLanesOn990PixelsReachTheLastColumn) {
    Form->resize(Form->width() - 2, Form->height());
    ASSERT_EQ(BoardWidth(), 990);
    Enter(Form->SpnRange, 14);
    // The value sent, 07, is half the range of 14, which shows that the entry was accepted before
    // the lanes are checked.
    ASSERT_EQ(Sent()[Sent().size() - 2], "B0 06 07");
    // 990 / 14 is 70.71, so lanes of a fixed 70 pixels would stop at 980 and leave ten columns
    // bare.
    EXPECT_EQ(LaneEdges(990, 14).back(), 990);
    ExpectLanes(Form->ImgBoard->Bitmap(), 990, BoardHeight(), 14);

    // A dot in the last column is erased by Clear.
    Press(989, 100);
    Release(989, 100);
    // Column 989 is the white outline of the last lane, so any other colour there must come from
    // the dot.
    ASSERT_NE(Form->ImgBoard->Bitmap().pixel(989, 100), White);
    Form->BtnClear->click();
    EXPECT_EQ(Form->ImgBoard->Bitmap().pixel(989, 100), White);
}

TEST_F(BoardCanvasTest, TheWindowIsHeldAtItsMinimumOuterSize) {
    EXPECT_EQ(Form->minimumSize() + Frame(), QSize(400, 300));
    // Width and height are held separately: 350x420 grows only in width, 640x200 only in height,
    // and 401x301, just above the limit, stays as it is.
    const struct {
        QSize asked;
        QSize outer;
    } cases[] = {{{350, 250}, {400, 300}},
                 {{400, 300}, {400, 300}},
                 {{350, 420}, {400, 420}},
                 {{640, 200}, {640, 300}},
                 {{401, 301}, {401, 301}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.asked.width()) + "x" + std::to_string(c.asked.height()));
        // Also when the window's own minimum is lifted, the repaint sets the size back.
        for (const bool lifted : {false, true}) {
            if (lifted) {
                Form->setMinimumSize(0, 0);
            }
            SetOuterSize(c.asked.width(), c.asked.height());
            EXPECT_EQ(Form->frameGeometry().size(), c.outer) << "minimum lifted " << lifted;
            const QImage& bitmap = Form->ImgBoard->Bitmap();
            EXPECT_EQ(bitmap.size(), QSize(std::max(c.outer.width() - 14, BoardWidth()),
                                           std::max(c.outer.height() - 92, BoardHeight())));
            // The smallest bitmap follows from the minimum outer size: 400 - 14 = 386 and 300 - 92
            // = 208.
            EXPECT_GE(bitmap.width(), 386);
            EXPECT_GE(bitmap.height(), 208);
            ExpectLanes(bitmap, BoardWidth(), BoardHeight(), 36);
        }
    }
}

TEST_F(BoardCanvasTest, EveryResizeRepaintsTheLanesForTheNewWidth) {
    // Dots are drawn first, so a resize that kept the old picture would fail the lane check.
    Scribble();
    Form->resize(1200, 600);
    ASSERT_EQ(BoardWidth(), 1198);
    ASSERT_EQ(BoardHeight(), 546);
    EXPECT_EQ(Form->STBar->geometry(), QRect(0, 581, 1200, 19));
    ExpectLanes(Form->ImgBoard->Bitmap(), BoardWidth(), BoardHeight(), 36);
}

TEST_F(BoardCanvasTest, ClearAfterPlayingLeavesOnlyTheLanes) {
    const QImage lanes = Picture();
    Scribble();
    ASSERT_NE(Picture(), lanes);
    // The record of messages starts afresh here, so the empty check at the end speaks of the Clear
    // click alone.
    Forget();
    QTest::mouseClick(Form->BtnClear, Qt::LeftButton);
    EXPECT_EQ(Picture(), lanes);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(BoardCanvasTest, ARangeChangeRepaintsWithTheNewCountAndErasesTheDots) {
    Scribble();
    Key(Form->SpnRange, Qt::Key_Down);
    // One key press moves the range by two, from 36 to 34.
    ASSERT_EQ(Form->SpnRange->text(), "34");
    ExpectLanes(Form->ImgBoard->Bitmap(), BoardWidth(), BoardHeight(), 34);
    Scribble();
    Enter(Form->SpnRange, 6);
    ExpectLanes(Form->ImgBoard->Bitmap(), BoardWidth(), BoardHeight(), 6);
}

TEST_F(BoardCanvasTest, ARangeOf37GivesTheLanesOf36) {
    const QImage lanes36 = Picture();
    // The range leaves 36 first; otherwise the final comparison would hold even if nothing had
    // been repainted.
    Enter(Form->SpnRange, 24);
    ASSERT_NE(Picture(), lanes36);
    Forget();
    TypeOver(Form->SpnRange, "37");
    // Half of 37 is rounded down to 18, and twice 18 gives the 36 lanes expected below.
    EXPECT_EQ(Sent(), Settings(0, 0x4F, 18));
    EXPECT_EQ(Picture(), lanes36);
}

TEST_F(BoardCanvasTest, SaveImageWritesTheWholeBitmapAsBmpAndConfirms) {
    Scribble();
    const QImage bitmap = Picture();
    // The stamp in the name has whole seconds: a save at 5.7 s is stamped 5 s, which lies before
    // the click. The second of slack allows for that.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    QTest::mouseClick(Form->BtnBitmap, Qt::LeftButton);
    const QDateTime after = QDateTime::currentDateTime();

    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].kind, MessageBox::Kind::Plain);
    const QRegularExpression confirmation(
        "^Bitmap File:  (Aerolyre_(\\d{8}_\\d{6})\\.bmp)  was saved\\.$");
    const QRegularExpressionMatch match = confirmation.match(Boxes[0].text);
    ASSERT_TRUE(match.hasMatch()) << Boxes[0].text.toStdString();
    const QString name = match.captured(1);
    const QDateTime stamp = QDateTime::fromString(match.captured(2), "yyyyMMdd_HHmmss");
    EXPECT_TRUE(stamp >= before && stamp <= after) << match.captured(2).toStdString();
    EXPECT_EQ(SavedFiles(), QStringList{name});

    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(2), "BM");
    file.close();
    const QImage saved(name, "BMP");
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), bitmap.size());
    // The BMP reader may choose another pixel format than the board uses, so both images are
    // brought to one format before they are compared.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
              bitmap.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(Picture(), bitmap) << "saving changes nothing";
}

// Permission bits do not bind root: its file-system identity is lowered for the save.
class FileSystemIdentity {
public:
    explicit FileSystemIdentity(uid_t uid) : FPrevious(static_cast<uid_t>(setfsuid(uid))) {
        // setfsuid() reports no failure; it returns the previous identity either way. A second
        // call with the invalid id -1 changes nothing and returns the identity now in force, which
        // shows whether the first call worked.
        if (static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))) != uid) {
            throw std::runtime_error("setfsuid refused");
        }
    }
    ~FileSystemIdentity() { setfsuid(FPrevious); }
    // A copy would put the old identity back when it is destroyed, while the original still counts
    // on the lowered one.
    FileSystemIdentity(const FileSystemIdentity&) = delete;
    FileSystemIdentity& operator=(const FileSystemIdentity&) = delete;

private:
    uid_t FPrevious;
};

TEST_F(BoardCanvasTest, SaveImageWhereNoFileCanBeCreatedShowsTheErrorAndLeavesNoFile) {
    // Only the write bits go. Reading and entering stay allowed for everyone, since the lowered
    // identity is not the folder's owner and SavedFiles still has to list it.
    ASSERT_TRUE(QFile::setPermissions(WorkDir.path(), QFile::ReadOwner | QFile::ExeOwner |
                                                          QFile::ReadGroup | QFile::ExeGroup |
                                                          QFile::ReadOther | QFile::ExeOther));
    const QImage bitmap = Picture();
    {
        // Filled only when the test runs as root. The end of the block restores the identity
        // before the permissions are set back, which only the owner or root may do.
        std::unique_ptr<FileSystemIdentity> unprivileged;
        if (geteuid() == 0) {
            unprivileged = std::make_unique<FileSystemIdentity>(65534);
        }
        QTest::mouseClick(Form->BtnBitmap, Qt::LeftButton);
    }
    QFile::setPermissions(WorkDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].kind, MessageBox::Kind::Error);
    // Some text must follow the file name and colon, so an error without a reason fails.
    EXPECT_TRUE(Boxes[0].text.contains(QRegularExpression("Aerolyre_\\d{8}_\\d{6}\\.bmp: \\S")))
        << Boxes[0].text.toStdString();
    EXPECT_FALSE(Boxes[0].text.contains("was saved"));
    EXPECT_TRUE(SavedFiles().isEmpty()) << SavedFiles().join(", ").toStdString();
    EXPECT_EQ(Picture(), bitmap);
}

TEST_F(BoardCanvasTest, TwoSavesInOneSecondOverwriteAndBothConfirm) {
    // Two saves share a name only within the same second, so a pair that straddles a tick is
    // dropped and tried again, up to five times.
    for (int attempt = 0; attempt < 5; ++attempt) {
        Boxes.clear();
        for (const QString& name : SavedFiles()) {
            QFile::remove(name);
        }
        Press(200, 200);
        Release(200, 200);
        Form->BtnBitmap->click();
        // A second dot makes the two pictures differ, so the file can match only if the later save
        // replaced the earlier one.
        Press(600, 100);
        Release(600, 100);
        const QImage second = Picture();
        Form->BtnBitmap->click();
        ASSERT_EQ(Boxes.size(), 2u);
        if (Boxes[0].text != Boxes[1].text) {
            continue; // the clock passed a second between the saves
        }
        // "Bitmap File:" and two spaces take 14 characters; the name has 28: 9 for "Aerolyre_", 15
        // for the stamp and 4 for ".bmp".
        const QString name = Boxes[1].text.mid(14, 28);
        EXPECT_EQ(SavedFiles(), QStringList{name});
        EXPECT_EQ(QImage(name, "BMP").convertToFormat(QImage::Format_RGB32), second);
        return;
    }
    FAIL() << "no two saves fell within one second";
}

class RepaintBeforeSettingsTest : public FormFixture {
protected:
    // The device count throws, so the form meets an error while it is being set up; the test
    // expects exactly one message box from that.
    class NoDeviceList : public RecordingMidiOutService {
    public:
        std::uint32_t GetNumDevs() override { throw std::runtime_error("no device list"); }
    };
    MidiOutService& ServiceInUse() override { return Failing; }
    NoDeviceList Failing;
};

TEST_F(RepaintBeforeSettingsTest, WithNoRangeYetTheRepaintDrawsNoLanes) {
    ASSERT_EQ(Boxes.size(), 1u);
    const QImage& bitmap = Form->ImgBoard->Bitmap();
    const QRect outer = Form->frameGeometry();
    EXPECT_EQ(bitmap.size(), QSize(std::max(outer.width() - 14, Form->ImgBoard->width()),
                                   std::max(outer.height() - 92, Form->ImgBoard->height())));
    // Every seventh column is enough: a lane of 27 pixels has 25 grey ones inside, so no lane of
    // the usual 36 could slip between two samples.
    for (int x = 0; x < bitmap.width(); x += 7) {
        EXPECT_EQ(bitmap.pixel(x, 100), White) << "column " << x;
    }
}

} // namespace

} // namespace aerolyre
