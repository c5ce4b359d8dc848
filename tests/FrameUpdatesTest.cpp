// FrameUpdates: changes repaint the screen at the next turn of the event loop and then at
// most once per frame, with every area asked for, never once per change.
#include "ui/FrameUpdates.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QRegion>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace aerolyre {

namespace {

// A frame at the slowest screen refresh Qt reports, 60 Hz.
constexpr qint64 FrameMs = 16;

bool Covers(const QRegion& region, const QRect& area) {
    return region.intersected(area) == QRegion(area);
}

/// A few turns of the event loop, without waiting.
void Turn() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

class PaintRecorder : public QWidget {
public:
    std::vector<QRegion> Painted;

protected:
    void paintEvent(QPaintEvent* event) override { Painted.push_back(event->region()); }
};

class FrameUpdatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Widget.resize(200, 100);
        Widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Widget));
        // Past the first paint and a whole frame after it.
        QTest::qWait(50);
        Widget.Painted.clear();
    }

    PaintRecorder Widget;
    FrameUpdates Updates{Widget};
};

TEST_F(FrameUpdatesTest, AChangeAfterAQuietFrameIsPaintedAtOnce) {
    Updates.Add(QRect(10, 10, 3, 3));
    Turn();
    ASSERT_EQ(Widget.Painted.size(), 1u);
    EXPECT_TRUE(Covers(Widget.Painted[0], QRect(10, 10, 3, 3)));
}

TEST_F(FrameUpdatesTest, TheChangesOfOneHandlerArePaintedTogether) {
    for (int lane = 0; lane < 36; ++lane) {
        Updates.Add(QRect(lane * 5, 0, 5, 100));
    }
    Turn();
    ASSERT_EQ(Widget.Painted.size(), 1u);
    EXPECT_TRUE(Covers(Widget.Painted[0], QRect(0, 0, 180, 100)));
}

TEST_F(FrameUpdatesTest, ABurstIsPaintedOncePerFrameWithEveryArea) {
    std::vector<QRect> areas;
    QElapsedTimer burst;
    burst.start();
    for (int i = 0; i < 100; ++i) {
        areas.emplace_back(i * 2 % 190, i % 90, 3, 3);
        Updates.Add(areas.back());
        Turn();
    }
    // One paint at once, then one per frame the burst lasted.
    EXPECT_LE(static_cast<qint64>(Widget.Painted.size()), 1 + burst.elapsed() / FrameMs);
    QTest::qWait(100);
    QRegion painted;
    for (const QRegion& region : Widget.Painted) {
        painted += region;
    }
    for (const QRect& area : areas) {
        EXPECT_TRUE(Covers(painted, area)) << area.x() << "," << area.y();
    }
}

TEST_F(FrameUpdatesTest, NothingAskedNothingPainted) {
    QTest::qWait(50);
    EXPECT_TRUE(Widget.Painted.empty());
}

} // namespace

} // namespace aerolyre
