#include "window_fixture.h"

#include "ui/controls.h"
#include "ui/window_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>

using pelorin::ui::TextBox;

namespace {

QString DefaultFamily()
{
    return QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
}

QFont Sized(const QString& family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

} // namespace

// How the window's font is chosen, with whichever faces this machine has.
class WindowFontTest : public QObject {
    Q_OBJECT

private slots:
    // The measure must be the wrapping a label does, or a caption the
    // measure passes would still be cut on the screen.
    void a_caption_fits_exactly_when_its_label_shows_it_whole_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("room");
        QTest::addColumn<int>("pixels");
        for (const auto& control : pelorin::ui::kControls) {
            if (control.kind != pelorin::ui::ControlKind::Label) {
                continue;
            }
            const QString caption =
                QString::fromUtf8(control.caption.data(), qsizetype(control.caption.size()));
            const QSize room(control.width / pelorin::ui::kTwipsPerPixel,
                             control.height / pelorin::ui::kTwipsPerPixel);
            for (const int pixels : {8, 9, 10, 11, 12, 14}) {
                QTest::addRow("%s at %d px", control.name.data(), pixels)
                    << caption << room << pixels;
            }
        }
    }

    void a_caption_fits_exactly_when_its_label_shows_it_whole()
    {
        QFETCH(QString, caption);
        QFETCH(QSize, room);
        QFETCH(int, pixels);
        const QFont font = Sized(DefaultFamily(), pixels);
        QLabel label(caption);
        label.setFont(font);
        label.setTextFormat(Qt::PlainText);
        label.setWordWrap(true);
        label.resize(room);
        // A wrapping label's minimum width is its longest word.
        const bool whole = label.heightForWidth(room.width()) <= room.height() &&
                           label.minimumSizeHint().width() <= room.width();
        QCOMPARE(pelorin::ui::FitsIn(font, TextBox{caption, room, true}), whole);
    }

    void a_line_of_text_fits_when_its_advance_and_height_do()
    {
        const QFont font = Sized(DefaultFamily(), 10);
        const QFontMetrics metrics(font);
        const QString text = "12,392.86mm  487.91in";
        const QSize exact(metrics.horizontalAdvance(text), metrics.height());
        QVERIFY(pelorin::ui::FitsIn(font, {text, exact}));
        QVERIFY(!pelorin::ui::FitsIn(font, {text, exact - QSize(1, 0)}));
        QVERIFY(!pelorin::ui::FitsIn(font, {text, exact - QSize(0, 1)}));
    }

    void only_installed_faces_are_candidates_and_sizes_shrink_last()
    {
        const QList<QFont> candidates = pelorin::ui::CandidateFonts(
            {"No Such Face Pelorin", DefaultFamily(), "DejaVu Sans", "Liberation Sans", "Arimo"},
            {10, 9});
        QVERIFY(!candidates.isEmpty());
        QCOMPARE(candidates.front().family(), DefaultFamily());
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            // Arimo, where it is only an alias of Liberation Sans, is left out too.
            QCOMPARE(QFontInfo(candidates[i]).family(), candidates[i].family());
            if (i > 0) {
                QVERIFY(candidates[i].pixelSize() <= candidates[i - 1].pixelSize());
                QVERIFY(candidates[i] != candidates[i - 1]);
            }
        }
        QCOMPARE(candidates.size() % 2, 0); // every face at both sizes
    }

    void the_first_candidate_in_which_every_box_fits_is_taken_data()
    {
        QTest::addColumn<int>("roomAtPixels"); // the boxes hold the text at this size
        QTest::addColumn<int>("expected");
        QTest::newRow("all fit: the preferred size") << 14 << 10;
        QTest::newRow("cut at 10 px: 9 px") << 9 << 9;
        QTest::newRow("cut at 9 px: 8 px") << 8 << 8;
        QTest::newRow("nothing fits: the smallest") << 6 << 8;
    }

    void the_first_candidate_in_which_every_box_fits_is_taken()
    {
        QFETCH(int, roomAtPixels);
        QFETCH(int, expected);
        const QString caption = "Slot vertical center to center spacing is:";
        const QString figure = "-12,345.67mm  -486.05in";
        const QFontMetrics at(Sized(DefaultFamily(), roomAtPixels));
        // A pixel to spare, for rounding between the two ways of measuring.
        const QList<TextBox> boxes{
            {caption, QSize(at.horizontalAdvance(caption) + 1, at.height() + 1), true},
            {figure, QSize(at.horizontalAdvance(figure) + 1, at.height() + 1), false}};
        const QList<QFont> candidates{Sized(DefaultFamily(), 10), Sized(DefaultFamily(), 9),
                                      Sized(DefaultFamily(), 8)};
        QCOMPARE(pelorin::ui::FirstFittingFont(candidates, boxes).pixelSize(), expected);
    }
};

PELORIN_GUI_TEST_MAIN(WindowFontTest)
#include "window_font_test.moc"
