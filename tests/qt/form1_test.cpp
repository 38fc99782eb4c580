// The Linux program's window on Qt's offscreen platform: geometry, focus, presses by
// mouse and keyboard, and what the drawing area shows, grabbed from the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "carpet/carpet.hpp"
#include "carpet/raster_canvas.hpp"
#include "expected_area.hpp"
#include "form1.hpp"
#include "odd_rectangles.hpp"
#include "painter_canvas.hpp"

namespace {

carpet::Pixel ToPixel(QRgb rgb) {
    return carpet::Rgb(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

std::vector<carpet::Pixel> PixelsOf(const QImage& image) {
    std::vector<carpet::Pixel> pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            pixels.push_back(ToPixel(image.pixel(x, y)));
        }
    }
    return pixels;
}

class QtForm1Test : public testing::Test {
  protected:
    void SetUp() override { OpenForm(); }

    // A new window, shown and active, as the program opens it.
    void OpenForm() {
        form_ = std::make_unique<TForm1>();
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        form_->activateWindow();
        QApplication::processEvents();
    }

    // The drawing area's pixels as the window shows them, at its place in the window.
    std::vector<carpet::Pixel> Shown() const {
        return PixelsOf(form_->grab(form_->PaintBox1->geometry()).toImage());
    }

    std::vector<carpet::Pixel> Expected(const carpet::Pattern* pattern) const {
        const carpet::Pixel button = ToPixel(form_->palette().color(QPalette::Button).rgb());
        return carpet_test::ExpectedArea(button, pattern).Pixels();
    }

    void ExpectArea(const carpet::Pattern* pattern, const char* when) const {
        const auto shown = Shown();
        const auto expected = Expected(pattern);
        ASSERT_EQ(shown.size(), expected.size()) << when;
        EXPECT_EQ(carpet_test::CountDifferences(shown, expected), 0) << when << ": pixels differ";
    }

    std::unique_ptr<TForm1> form_;
};

TEST_F(QtForm1Test, WindowAndControlsHaveTheirGeometryAndCaptions) {
    EXPECT_EQ(form_->windowTitle(), "Form1");
    EXPECT_EQ(form_->pos(), QPoint(309, 186));
    EXPECT_EQ(form_->size(), QSize(660, 510));
    EXPECT_EQ(form_->PaintBox1->geometry(), QRect(8, 8, 560, 485));
    EXPECT_EQ(form_->Button1->geometry(), QRect(576, 8, 75, 25));
    EXPECT_EQ(form_->Button1->text(), "Button1");
    EXPECT_EQ(form_->layout(), nullptr);
    EXPECT_EQ(form_->palette().color(QPalette::Window), form_->palette().color(QPalette::Button));
}

TEST_F(QtForm1Test, ButtonIsTheOnlyFocusableControlAndHasTheFocus) {
    for (QWidget* child : form_->findChildren<QWidget*>()) {
        if (child != form_->Button1) {
            EXPECT_EQ(child->focusPolicy(), Qt::NoFocus) << child->metaObject()->className();
        }
    }
    EXPECT_EQ(QApplication::focusWidget(), form_->Button1);
    QTest::keyClick(form_->Button1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form_->Button1);
}

TEST_F(QtForm1Test, NothingIsDrawnBeforeTheFirstPress) {
    ExpectArea(nullptr, "before any press");
    form_->repaint();
    ExpectArea(nullptr, "after a repaint");
}

TEST_F(QtForm1Test, EachClickShowsTheCarpetOfItsPattern) {
    for (int press = 0; press < 5; ++press) {
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        const carpet::Pattern drawn = form_->Pattern();
        ExpectArea(&drawn, "after a click");
        QTest::qWait(17);  // a new tick count, most likely a new pattern
    }
}

TEST_F(QtForm1Test, SpaceEnterAndReturnPressTheButton) {
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        OpenForm();
        QTest::keyClick(form_->Button1, key);
        const carpet::Pattern drawn = form_->Pattern();
        ExpectArea(&drawn, "after the key");
        EXPECT_NE(Shown(), Expected(nullptr)) << "the key drew nothing: " << key;
    }
}

TEST_F(QtForm1Test, CarpetSurvivesRepaintsAndResizing) {
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    const carpet::Pattern drawn = form_->Pattern();
    form_->update();
    QApplication::processEvents();
    ExpectArea(&drawn, "after a repaint");

    for (const QSize size : {QSize(1000, 800), QSize(300, 200), QSize(700, 600)}) {
        form_->resize(size);
        QApplication::processEvents();
        EXPECT_EQ(form_->PaintBox1->geometry(), QRect(8, 8, 560, 485));
        EXPECT_EQ(form_->Button1->geometry(), QRect(576, 8, 75, 25));
    }
    ExpectArea(&drawn, "after resizing");
}

TEST_F(QtForm1Test, ClosingTheWindowEndsTheEventLoopWithZero) {
    QTimer::singleShot(0, form_.get(), [this] { form_->close(); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(form_->isVisible());
}

TEST(PainterCanvas, PaintsWhatTheRasterCanvasPaints) {
    QImage image(carpet::kAreaWidth, carpet::kAreaHeight, QImage::Format_RGB32);
    image.fill(QColor(240, 240, 240));
    carpet::RasterCanvas expected;
    {
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        for (const carpet::Rect& r : carpet_test::kOddRectangles) {
            canvas.Rectangle(r.X1, r.Y1, r.X2, r.Y2);
            expected.Rectangle(r.X1, r.Y1, r.X2, r.Y2);
        }
    }
    EXPECT_EQ(carpet_test::CountDifferences(PixelsOf(image), expected.Pixels()), 0)
        << "pixels differ";
}

// At a device pixel ratio of 2 the carpet is drawn again at that resolution, not scaled
// up: pure black and white with outlines one device pixel wide.
TEST(PainterCanvas, DrawsCrispLinesAtHigherPixelRatios) {
    QImage image(2 * carpet::kAreaWidth, 2 * carpet::kAreaHeight, QImage::Format_RGB32);
    image.setDevicePixelRatio(2.0);
    image.fill(QColor(240, 240, 240));
    {
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        canvas.Rectangle(1, 1, 6, 6);
    }
    // Logical pixels 1..5 are device pixels 2..11: outline on device rows and columns 2 and
    // 10 (a cosmetic line sits at the logical pixel's top-left device pixel), white inside.
    const auto at = [&](int x, int y) { return ToPixel(image.pixel(x, y)); };
    EXPECT_EQ(at(2, 2), carpet::kBlack);
    EXPECT_EQ(at(10, 5), carpet::kBlack);
    EXPECT_EQ(at(3, 3), carpet::kWhite);
    EXPECT_EQ(at(9, 9), carpet::kWhite);
    EXPECT_EQ(at(1, 1), carpet::Rgb(240, 240, 240));
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 14; ++x) {
            const carpet::Pixel p = at(x, y);
            EXPECT_TRUE(p == carpet::kBlack || p == carpet::kWhite ||
                        p == carpet::Rgb(240, 240, 240))
                << "blended pixel at " << x << "," << y;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // No display is needed, unless another platform is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
