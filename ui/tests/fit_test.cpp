#include "window_fixture.h"

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

using pelorin::ui::testing::WindowTestCase;

// The room a line edit leaves for its text: its contents less the two
// pixels Qt keeps clear on each side.
static QRect TextRoom(QLineEdit* field)
{
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                                       &option, field)
                                         : 0;
    const QRect contents =
        field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    return contents.adjusted(2, 0, -2, 0);
}

class FitTest : public WindowTestCase {
    Q_OBJECT

private slots:
    // Run again at a scale factor of 2: the window must look the same.
    void window_runs_at_the_scale_factor_asked_for()
    {
        const double expected = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                                    ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                                    : 1.0;
        QCOMPARE(Fixture().Window().devicePixelRatio(), expected);
        QCOMPARE(Fixture().Window().size(), QSize(616, 429));
    }

    // A substitute face has other metrics than the ones the font was chosen
    // by. Each CTest run names the face it expects for the fonts it allows.
    void the_window_font_is_an_installed_face_and_the_one_expected()
    {
        const QFont font = Fixture().Window().font();
        const QFontInfo shown(font);
        QCOMPARE(shown.family(), font.family());
        QCOMPARE(shown.pixelSize(), font.pixelSize());
        if (qEnvironmentVariableIsSet("PELORIN_EXPECTED_FONT")) {
            QCOMPARE(QString("%1 %2px").arg(shown.family()).arg(shown.pixelSize()),
                     qEnvironmentVariable("PELORIN_EXPECTED_FONT"));
        }
    }

    void every_caption_is_fully_visible_in_its_label()
    {
        for (QLabel* label : Fixture().Window().findChildren<QLabel*>()) {
            const QFontMetrics metrics = label->fontMetrics();
            const QRect wrapped =
                metrics.boundingRect(QRect(0, 0, label->width(), 10000),
                                     Qt::AlignLeft | Qt::TextWordWrap, label->text());
            QVERIFY2(wrapped.height() <= label->height(), qPrintable(QString("%1 needs %2 px of %3")
                                                                         .arg(label->objectName())
                                                                         .arg(wrapped.height())
                                                                         .arg(label->height())));
            QVERIFY2(wrapped.width() <= label->width(),
                     qPrintable(QString("%1 needs %2 px wide of %3")
                                    .arg(label->objectName())
                                    .arg(wrapped.width())
                                    .arg(label->width())));
            QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                     qPrintable(label->objectName()));
        }
    }

    void the_button_caption_fits()
    {
        auto* button = Fixture().Window().findChild<QPushButton*>("Command1");
        QVERIFY(button->sizeHint().width() <= button->width());
        QVERIFY(button->sizeHint().height() <= button->height());
    }

    void realistic_results_fit_their_fields_without_clipping()
    {
        // The guide wavelength just above cutoff in WR-2300, and the same
        // width with a sign.
        const QStringList widest{"6,561.68MHz",
                                 "1,234.56mm  48.60in",
                                 "15,000.00MHz",
                                 "999.99mm  39.37in",
                                 "-173,571.43MHz",
                                 "12,392.86mm  487.91in",
                                 "-12,345.67mm  -486.05in"};
        for (const char* name : {"Text5", "Text6", "Text7", "Text8", "Text9", "Text10", "Text11",
                                 "Text12", "Text13"}) {
            QLineEdit* field = Fixture().Field(name);
            const QRect room = TextRoom(field);
            const QFontMetrics metrics = field->fontMetrics();
            QVERIFY2(metrics.height() <= room.height(), name);
            for (const QString& text : widest) {
                QVERIFY2(metrics.horizontalAdvance(text) <= room.width(),
                         qPrintable(QString("%1: \"%2\" needs %3 px of %4")
                                        .arg(name, text)
                                        .arg(metrics.horizontalAdvance(text))
                                        .arg(room.width())));
            }
        }
    }

    // The largest standard guide just above cutoff writes the longest
    // figures a design reaches. The window is saved for a look when asked.
    void a_design_near_cutoff_shows_every_figure_in_full()
    {
        Fixture().Type("SlotsTextbox", "10");
        Fixture().Type("WideTextbox", "23");
        Fixture().Type("NarrowTextbox", "11.5");
        Fixture().Type("FreqTextbox", "257.9");
        Fixture().ClickCalculate();
        QVERIFY(!Fixture().LastBox());
        QCOMPARE(Fixture().Field("Text8")->text(), QString("12,392.86mm  487.91in"));
        for (QLineEdit* field : Fixture().Window().findChildren<QLineEdit*>()) {
            const int needs = field->fontMetrics().horizontalAdvance(field->text());
            QVERIFY2(needs <= TextRoom(field).width(),
                     qPrintable(QString("%1: \"%2\" needs %3 px of %4")
                                    .arg(field->objectName(), field->text())
                                    .arg(needs)
                                    .arg(TextRoom(field).width())));
        }
        if (const QString path = qEnvironmentVariable("PELORIN_SCREENSHOT"); !path.isEmpty()) {
            QVERIFY2(Fixture().Window().grab().save(path), qPrintable(path));
        }
    }

    void typical_inputs_fit_their_fields()
    {
        for (const char* name : {"SlotsTextbox", "WideTextbox", "NarrowTextbox", "FreqTextbox"}) {
            QLineEdit* field = Fixture().Field(name);
            QVERIFY2(field->fontMetrics().horizontalAdvance("10,000.5") <= TextRoom(field).width(),
                     name);
        }
    }
};

PELORIN_GUI_TEST_MAIN(FitTest)
#include "fit_test.moc"
